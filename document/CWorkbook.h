// The student's workbook: for each task, the last program checked (or kept) and the best check
// so far. It lives in the user's own data folder, never beside the tasks (a course folder may be
// read-only and shared by a class):
//
//   $XDG_DATA_HOME/kavro/workbook/     (~/.local/share/kavro/workbook without it), 0700
//       HASH.task                      one task's record, 0600, written whole (LengthFields.h)
//
// HASH is of the task's key: the package's uuid when it has one, else the course's name and the
// task's entry in it, else the package's real path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CDescriptor.h"

struct CProblemPackage;

enum class TaskState { NotStarted, Started, Solved };

// "не начата", "начата", "решена", Windows-1251.
const char* TaskStateTitle(TaskState state);

struct CTaskRecord {
    std::string key;
    std::string program;    // Windows-1251, as the editor holds it
    int32_t bestPassed = 0; // tests passed by the best check so far
    int32_t bestTotal = 0;  // the tests of that check; 0 when none was made

    TaskState State() const;
};

class CWorkbook {
public:
    static std::string DefaultFolder();

    // Opens (and makes, private) `folder`; when that fails nothing is kept and GetError says why.
    explicit CWorkbook(const std::string& folder = DefaultFolder());

    bool IsOpen() const { return folder.IsOpen(); }
    const std::string& GetError() const { return error; } // Windows-1251

    // The key of a task opened from a course (its name and the task's entry) or alone.
    static std::string TaskKey(const CProblemPackage& package, std::string_view course = {},
                               std::string_view entry = {});

    std::optional<CTaskRecord> Find(const std::string& key) const;
    TaskState StateOf(const std::string& key) const;
    // Keeps `program` as the task's last; the reason it could not (Windows-1251), or nothing.
    std::optional<std::string> KeepProgram(const std::string& key, std::string_view program);
    // A check of `program`: kept as the last program, and its result if it is the best so far
    // (all passed beats any other, then more tests passed).
    std::optional<std::string> RecordCheck(const std::string& key, std::string_view program,
                                           int32_t passed, int32_t total);

private:
    std::optional<std::string> Write(const CTaskRecord& record);

    CDescriptor folder{-1};
    std::string error;
};
