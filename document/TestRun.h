// One test of a check: the compiled program on a machine and a terminal of its own, fed the
// test's input, stopped at the package's time limit or at its output's bound, its arrays bounded
// by the package's memory, and its output compared with the answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AnswerCheck.h"
#include "CProblemPackage.h"
#include "CheckVerdict.h"
#include "vm/CVMCommand.h"
#include "vm/ERunTime.h"

class CCheckTerminal;

struct CTestOutcome {
    Verdict verdict = Verdict::NotChecked;
    // RunTimeError: the machine's message; CompileError: the compiler's (Windows-1251).
    const char* message = nullptr;
    // RunTimeError: the failing command's source line. CompileError: the scanner's line and
    // column, as the compile command of the IDE gets them.
    int32_t line = 0;
    int32_t column = 0;
    double seconds = 0; // from the start to the end of the run, wall clock
    // For a sample only: what the program wrote (UTF-8), and where it first departs from the
    // answer when it is wrong.
    std::string output;
    std::optional<CAnswerDifference> difference;

    bool Passed() const { return verdict == Verdict::Accepted; }
};

struct CTestLimits {
    double seconds = 1.0;
    std::size_t outputBytes = 0;
    int64_t memoryBytes = 0; // the cap of the machine's arrays
};

// The package's limits; its memory, as far as a machine's own cap allows.
CTestLimits LimitsOf(const CProblemPackage& package);

// Runs `code` on `test` on a machine's worker thread; when `stop` is set meanwhile, the run ends
// at once as NotChecked.
CTestOutcome RunTest(const std::vector<CVMCommand>& code, const CPackageTest& test,
                     const CTestLimits& limits, const std::atomic<bool>& stop);

// How a run of the program on a test ended: by itself (its end or an error), at the time limit,
// or stopped by the check.
enum class TestRunEnd { Ended, TimedOut, Stopped };

// The outcome of a run that ended so, however it was run (on a worker thread, or in the browser
// page's slices): `error`, when not null, the run-time error it ended with and `line` the failing
// command's line; `terminal` holds what the program wrote, taken here.
CTestOutcome OutcomeOf(TestRunEnd end, const ERunTime* error, int32_t line,
                       CCheckTerminal& terminal, const CPackageTest& test, double seconds);

// The verdict as the user reads it, Windows-1251: "Верно", "Ошибка исполнения: MESSAGE"…
std::string VerdictText(const CTestOutcome& outcome);
