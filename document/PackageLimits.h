// How much of a problem package or a course Kavro takes in: packages come from outside, so each
// bound keeps a hostile or broken one from exhausting the memory, the disk or the time, far above
// what a classroom task needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace package_limits {

// Files and folders of a package, every one counted (folders and files whose names begin with a
// dot, such as .git, are passed over whole and count for nothing).
inline constexpr std::size_t kEntries = 4096;
// Folders inside one another below the package's top.
inline constexpr int kDepth = 8;
// problem.yaml, testdata.yaml, test_group.yaml and course.yaml.
inline constexpr std::size_t kSettingsBytes = std::size_t{64} << 10;
// The statement in Markdown.
inline constexpr std::size_t kStatementBytes = std::size_t{1} << 20;
// One test's input or answer.
inline constexpr std::size_t kTestFileBytes = std::size_t{16} << 20;
// Everything read from one package together.
inline constexpr std::size_t kReadBytes = std::size_t{128} << 20;
// A .zip as a whole, before anything in it is looked at.
inline constexpr std::size_t kArchiveBytes = std::size_t{128} << 20;
// Tests of a package, samples and secret ones together.
inline constexpr std::size_t kTests = 500;
// A name inside a package, as the layout allows it.
inline constexpr std::size_t kNameBytes = 255;
// Tasks in a course.
inline constexpr std::size_t kCourseTasks = 200;

// The time limit of a test when the package gives none, and the most it may give.
inline constexpr double kDefaultTimeLimitSeconds = 1.0;
inline constexpr double kMaxTimeLimitSeconds = 60.0;
// A test's output when the package gives no bound (the layout's usual system default), and the
// most a package may allow, in MiB.
inline constexpr int64_t kDefaultOutputMiB = 8;
inline constexpr int64_t kMaxOutputMiB = 64;
// The memory of a test when the package gives none (the layout's default) and the most it may
// give, in MiB; a test's machine never gives its arrays more than its own cap.
inline constexpr int64_t kDefaultMemoryMiB = 2048;
inline constexpr int64_t kMaxMemoryMiB = 65536;

} // namespace package_limits
