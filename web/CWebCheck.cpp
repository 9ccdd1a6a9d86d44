#include "CWebCheck.h"

#include <optional>

#include "compiler/CompileText.h"

namespace {
// Commands a slice runs before the clock is looked at again.
constexpr int64_t kSliceBudget = 20000;
} // namespace

CWebCheck::CWebCheck(std::shared_ptr<const CProblemPackage> given, const std::string& programText)
    : package(std::move(given)), limits(LimitsOf(*package)) {
    report.tests.resize(package->tests.size());
    CCompileOutcome compiled = CompileText(std::string_view(programText));
    report.compiled = compiled.Succeeded();
    if (report.compiled) {
        code = std::move(compiled.commands);
        return;
    }
    report.compileMessage = compiled.message;
    report.compileLine = compiled.line;
    report.compileColumn = compiled.column;
    for (CTestOutcome& outcome : report.tests) {
        outcome.verdict = Verdict::CompileError;
        outcome.message = compiled.message;
        outcome.line = compiled.line;
        outcome.column = compiled.column;
    }
    next = report.tests.size();
}

void CWebCheck::BeginTest() {
    const CPackageTest& test = package->tests[next];
    terminal = std::make_unique<CCheckTerminal>(test.input, limits.outputBytes);
    machine = std::make_unique<CVirtualMachine>(*terminal, CVirtualMachine::CCallerDriven{});
    machine->SetEngine(CVirtualMachine::Engine::Loop);
    machine->InstallCode(code);
    terminal->SetOverflowHook([this] { machine->Stop(); });
    spent = {};
    machine->Start(StepMode::Run, -1);
}

void CWebCheck::EndTest(TestRunEnd end) {
    std::optional<ERunTime> error;
    int32_t line = 0;
    try {
        machine->Poll();
    } catch (const ERunTime& raised) {
        error = raised;
        line = machine->GetCurrent().line;
    }
    machine.reset();
    const double seconds = std::chrono::duration<double>(spent).count();
    report.tests[next] =
        OutcomeOf(end, error ? &*error : nullptr, line, *terminal, package->tests[next], seconds);
    terminal.reset();
    ++next;
}

bool CWebCheck::Continue(double milliseconds) {
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double, std::milli>(milliseconds));
    const auto limit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    while (next < report.tests.size()) {
        if (!machine)
            BeginTest();
        const auto before = Clock::now();
        machine->RunSlice(kSliceBudget);
        spent += Clock::now() - before;
        if (machine->GetState() != VMState::Running)
            EndTest(TestRunEnd::Ended);
        else if (spent >= limit) {
            machine->Stop();
            EndTest(TestRunEnd::TimedOut);
        }
        if (Clock::now() >= until)
            break;
    }
    return !IsFinished();
}

void CWebCheck::Stop() {
    if (machine) {
        machine.reset();
        terminal.reset();
    }
    next = report.tests.size();
    report.stopped = true;
}
