#include "TestRun.h"

#include <algorithm>
#include <chrono>

#include "CCheckTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting check looks at its stop flag: a stop takes effect within this.
constexpr auto kStopSlice = std::chrono::milliseconds(10);

enum class RunEnd { Ended, TimedOut, Stopped };

// Starts the machine and waits while it runs, stopping it at the deadline or on `stop`.
RunEnd RunUntilEnd(CVirtualMachine& machine, double seconds, const std::atomic<bool>& stop,
                   double& elapsed) {
    const auto start = Clock::now();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    machine.Start(StepMode::Run, -1);
    RunEnd end = RunEnd::Ended;
    while (machine.GetState() == VMState::Running) {
        const auto now = Clock::now();
        if (stop.load()) {
            end = RunEnd::Stopped;
            machine.Stop();
        } else if (now >= deadline) {
            end = RunEnd::TimedOut;
            machine.Stop();
        } else {
            machine.WaitWhileRunning(
                std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kStopSlice));
        }
    }
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return end;
}

} // namespace

CTestLimits LimitsOf(const CProblemPackage& package) {
    const int64_t memory =
        std::min(static_cast<int64_t>(package.memoryLimitBytes), CVMArrayHeap::kDefaultCap);
    return {package.timeLimitSeconds, package.outputLimitBytes, memory};
}

CTestOutcome RunTest(const std::vector<CVMCommand>& code, const CPackageTest& test,
                     const CTestLimits& limits, const std::atomic<bool>& stop) {
    CTestOutcome outcome;
    CCheckTerminal terminal(test.input, limits.outputBytes);
    RunEnd end = RunEnd::Ended;
    {
        CVirtualMachine machine(terminal);
        machine.Arrays().SetCap(limits.memoryBytes);
        machine.InstallCode(code);
        terminal.SetOverflowHook([&machine] { machine.Stop(); });
        end = RunUntilEnd(machine, limits.seconds, stop, outcome.seconds);
        try {
            machine.Poll();
        } catch (const ERunTime& error) {
            // Past the cap, or the system had no more: either way more memory than the test's.
            const bool memory = error.message == msg::kNotEnoughMemory;
            outcome.verdict = memory ? Verdict::MemoryLimit : Verdict::RunTimeError;
            outcome.message = memory ? nullptr : error.message;
            outcome.line = machine.GetCurrent().line;
        }
    } // the worker has ended: the terminal is this thread's now
    if (end == RunEnd::Stopped) {
        outcome = CTestOutcome{};
        return outcome;
    }
    if (terminal.Overflowed()) {
        outcome.verdict = Verdict::OutputLimit;
        outcome.message = nullptr;
    } else if (end == RunEnd::TimedOut) {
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
