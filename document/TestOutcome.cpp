#include "TestRun.h"

#include <algorithm>

#include "CCheckTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVMArrayHeap.h"
#include "vm/RunTimeMessages.h"

CTestLimits LimitsOf(const CProblemPackage& package) {
    const int64_t memory =
        std::min(static_cast<int64_t>(package.memoryLimitBytes), CVMArrayHeap::kDefaultCap);
    return {package.timeLimitSeconds, package.outputLimitBytes, memory};
}

CTestOutcome OutcomeOf(TestRunEnd end, const ERunTime* error, int32_t line,
                       CCheckTerminal& terminal, const CPackageTest& test, double seconds) {
    CTestOutcome outcome;
    if (end == TestRunEnd::Stopped)
        return outcome;
    outcome.seconds = seconds;
    if (error != nullptr) {
        // Past the cap, or the system had no more: either way more memory than the test's.
        const bool memory = error->message == msg::kNotEnoughMemory;
        outcome.verdict = memory ? Verdict::MemoryLimit : Verdict::RunTimeError;
        outcome.message = memory ? nullptr : error->message;
        outcome.line = line;
    }
    if (terminal.Overflowed()) {
        outcome.verdict = Verdict::OutputLimit;
        outcome.message = nullptr;
    } else if (end == TestRunEnd::TimedOut) {
        outcome.verdict = Verdict::TimeLimit;
        outcome.message = nullptr;
    }
    std::string output = cp1251::ToUtf8(terminal.TakeOutput());
    if (outcome.verdict == Verdict::NotChecked) {
        outcome.difference = CompareAnswer(output, test.answer, test.validator);
        outcome.verdict = outcome.difference ? Verdict::WrongAnswer : Verdict::Accepted;
    }
    if (test.sample)
        outcome.output = std::move(output);
    else
        outcome.difference.reset(); // a hidden test shows its verdict only
    return outcome;
}

std::string VerdictText(const CTestOutcome& outcome) {
    std::string text = VerdictTitle(outcome.verdict);
    if (outcome.message != nullptr)
        text += std::string(": ") + outcome.message;
    return text;
}
