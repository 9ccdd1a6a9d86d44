#include "TestRun.h"

#include <chrono>
#include <optional>

#include "CCheckTerminal.h"
#include "vm/CVirtualMachine.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting check looks at its stop flag: a stop takes effect within this.
constexpr auto kStopSlice = std::chrono::milliseconds(10);

// Starts the machine and waits while it runs, stopping it at the deadline or on `stop`.
TestRunEnd RunUntilEnd(CVirtualMachine& machine, double seconds, const std::atomic<bool>& stop,
                       double& elapsed) {
    const auto start = Clock::now();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    machine.Start(StepMode::Run, -1);
    TestRunEnd end = TestRunEnd::Ended;
    while (machine.GetState() == VMState::Running) {
        const auto now = Clock::now();
        if (stop.load()) {
            end = TestRunEnd::Stopped;
            machine.Stop();
        } else if (now >= deadline) {
            end = TestRunEnd::TimedOut;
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

CTestOutcome RunTest(const std::vector<CVMCommand>& code, const CPackageTest& test,
                     const CTestLimits& limits, const std::atomic<bool>& stop) {
    CCheckTerminal terminal(test.input, limits.outputBytes);
    TestRunEnd end = TestRunEnd::Ended;
    std::optional<ERunTime> error;
    int32_t line = 0;
    double seconds = 0;
    {
        CVirtualMachine machine(terminal);
        machine.Arrays().SetCap(limits.memoryBytes);
        machine.InstallCode(code);
        terminal.SetOverflowHook([&machine] { machine.Stop(); });
        end = RunUntilEnd(machine, limits.seconds, stop, seconds);
        try {
            machine.Poll();
        } catch (const ERunTime& raised) {
            error = raised;
            line = machine.GetCurrent().line;
        }
    } // the worker has ended: the terminal is this thread's now
    return OutcomeOf(end, error ? &*error : nullptr, line, terminal, test, seconds);
}
