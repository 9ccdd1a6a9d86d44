#include "TestRun.h"

#include "CCheckTerminal.h"
#include "text/Cp1251.h"

CTestLimits LimitsOf(const CProblemPackage& package) {
    return {package.timeLimitSeconds, package.outputLimitBytes};
}

CTestOutcome OutcomeOf(TestRunEnd end, const ERunTime* error, int32_t line,
                       CCheckTerminal& terminal, const CPackageTest& test, double seconds) {
    CTestOutcome outcome;
    if (end == TestRunEnd::Stopped)
        return outcome;
    outcome.seconds = seconds;
    if (error != nullptr) {
        outcome.verdict = Verdict::RunTimeError;
        outcome.message = error->message;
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
