// The IDE's command line, read before Qt starts, so that --help and --version answer without a
// display: [FILE.kvr ...], --help, --version, "--" before files that begin with "-". Qt's own
// options (-style fusion, -platform offscreen …) are left to Qt; any other option is refused.
#pragma once

#include <string>
#include <vector>

struct CIdeCommandLine {
    enum class Verdict { Run, Help, Version, Usage };

    Verdict verdict = Verdict::Run;
    std::vector<std::string> files; // as given
    std::string refused;            // the option that made it Usage, if any
    bool platformGiven = false;     // a -platform option chose Qt's platform

    static CIdeCommandLine Parse(int argc, const char* const argv[]);
};

// Exit statuses beside 0.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitUsage = 64; // EX_USAGE, as kavro-run's

// Windows-1251.
extern const char* const kIdeUsageText;
extern const char* const kIdeVersionText;
extern const char* const kIdeUnknownOptionText;
