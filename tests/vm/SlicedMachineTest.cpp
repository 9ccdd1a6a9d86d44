// The machine without a thread, run by its caller in slices as the browser page runs it: budgets,
// stops between slices, input lines that come later, and the same results as the worker's runs.
#include <gtest/gtest.h>

#include <deque>

#include "support/Assembly.h"

using namespace assembly;

namespace {

// A terminal that never waits: a line is there or it is not (the page's, in the browser).
class CPageTerminal : public CTerminalInterface {
public:
    void AppendOutput(std::string_view text) override { output += text; }
    void NewOutputLine() override { output += '\n'; }
    std::string WaitForInputLine(CInputRelease) override {
        EXPECT_FALSE(lines.empty()) << "asked for a line it does not have";
        if (lines.empty())
            return {};
        std::string line = lines.front();
        lines.pop_front();
        ++taken;
        return line;
    }
    bool InputReady() const override { return !lines.empty(); }

    std::string output;
    std::deque<std::string> lines;
    int taken = 0;
};

// ввод() + 1 printed, then End.
std::vector<CVMCommand> ReadAndPrint() {
    return {C(Opcode::Push, I(0), 1),
            C(Opcode::Call, Sys(&SysInput), 1),
            C(Opcode::Push, I(1), 1),
            C(Opcode::Add, E(), 1),
            C(Opcode::Push, I(1), 1),
            C(Opcode::Call, Sys(&SysPrint), 1),
            C(Opcode::Store, Ref(0), 1),
            C(Opcode::Push, I(0), 2),
            C(Opcode::Call, Sys(&SysNewLine), 2),
            C(Opcode::Store, Ref(0), 2),
            C(Opcode::End, E(), 3)};
}

struct CEngineCase {
    const char* name;
    CVirtualMachine::Engine engine;
};

class SlicedMachine : public ::testing::TestWithParam<CEngineCase> {
protected:
    SlicedMachine() { machine.SetEngine(GetParam().engine); }

    // Runs slices of `budget` until the machine no longer runs or wants input; counts them.
    CVirtualMachine::SliceEnd RunOut(int64_t budget, int& slices) {
        for (slices = 1;; ++slices) {
            const CVirtualMachine::SliceEnd end = machine.RunSlice(budget);
            if (end != CVirtualMachine::SliceEnd::Budget)
                return end;
            if (slices > 1'000'000)
                return end;
        }
    }

    CPageTerminal terminal;
    CVirtualMachine machine{terminal, CVirtualMachine::CCallerDriven{}};
};

TEST_P(SlicedMachine, RunsToTheEndInSlicesOfItsBudget) {
    machine.InstallCode(SummingLoop(1000));
    machine.Start(StepMode::Run, -1);
    int slices = 0;
    EXPECT_EQ(RunOut(500, slices), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_EQ(machine.GetMemory().At(2).Number(), 500500);
    // About 13 commands a pass, 1000 passes: some 26 slices of 500, never one for the whole.
    EXPECT_GT(slices, 20);
    EXPECT_LT(slices, 40);
}

TEST_P(SlicedMachine, AStopBetweenSlicesEndsAnEndlessLoop) {
    machine.InstallCode({C(Opcode::Jump, Lab(0), 1)});
    machine.Start(StepMode::Run, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Budget);
    machine.Stop();
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
}

TEST_P(SlicedMachine, AnInputCallWaitsUndoneForItsLine) {
    machine.InstallCode(ReadAndPrint());
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    EXPECT_EQ(machine.GetState(), VMState::Running);
    EXPECT_EQ(machine.GetPc(), 1);               // on the call
    EXPECT_EQ(machine.GetStack().GetCount(), 1); // its argument count still there
    EXPECT_EQ(machine.GetCurrent().opcode, Opcode::Call);
    // Asked again without a line, nothing changes.
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    EXPECT_EQ(machine.GetPc(), 1);
    EXPECT_EQ(machine.GetStack().GetCount(), 1);
    terminal.lines.push_back("41");
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_EQ(terminal.taken, 1);
    EXPECT_EQ(terminal.output, "42 \n");
}

TEST_P(SlicedMachine, AStopWhileAnInputCallWaitsEndsTheRun) {
    machine.InstallCode(ReadAndPrint());
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    machine.Stop();
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(terminal.output, "");
    // The next run starts afresh and waits again.
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    EXPECT_EQ(machine.GetStack().GetCount(), 1);
}

TEST_P(SlicedMachine, AWrongArgumentCountFailsWithoutWaitingForALine) {
    machine.InstallCode({C(Opcode::Push, I(7), 1), C(Opcode::Push, I(1), 1),
                         C(Opcode::Call, Sys(&SysInput), 1), C(Opcode::End, E(), 2)});
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(ErrorOf([&] { machine.Poll(); }), msg::kNoParametersExpected);
    EXPECT_EQ(machine.GetStack().GetCount(), 1); // the count went, as it always did
}

TEST_P(SlicedMachine, AnInputCallStepsOnlyOnceItsLineIsThere) {
    machine.InstallCode(ReadAndPrint());
    machine.Start(StepMode::StepCommand, -1);
    EXPECT_EQ(machine.GetState(), VMState::Paused);
    machine.Start(StepMode::StepCommand, -1); // the push
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetPc(), 1);
    machine.Start(StepMode::StepCommand, -1); // the call
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    EXPECT_EQ(machine.GetState(), VMState::Running);
    terminal.lines.push_back("1");
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Paused);
    EXPECT_EQ(machine.GetPc(), 2);
    EXPECT_EQ(machine.GetStack().Peek(0).Number(), 1);
}

TEST_P(SlicedMachine, ABreakpointBeforeAnInputLineStopsOnceOnly) {
    machine.InstallCode(ReadAndPrint());
    machine.SetBreakpoints({2});
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Input);
    terminal.lines.push_back("1");
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Paused);
    EXPECT_EQ(machine.GetPc(), 7); // the first command of line 2
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(1000), CVirtualMachine::SliceEnd::Rest);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_EQ(terminal.output, "2 \n");
}

INSTANTIATE_TEST_SUITE_P(Engines, SlicedMachine,
                         ::testing::Values(CEngineCase{"loop", CVirtualMachine::Engine::Loop},
                                           CEngineCase{"step", CVirtualMachine::Engine::Step},
                                           // bounded slices leave the native code to the loop
                                           CEngineCase{"native", CVirtualMachine::Engine::Native}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SlicedMachineBudget, TheStepEngineRunsExactlyItsBudget) {
    CPageTerminal terminal;
    CVirtualMachine machine(terminal, CVirtualMachine::CCallerDriven{});
    machine.SetEngine(CVirtualMachine::Engine::Step);
    machine.InstallCode(SummingLoop(1000));
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(5), CVirtualMachine::SliceEnd::Budget);
    EXPECT_EQ(machine.GetPc(), 5);
}

TEST(SlicedMachineBudget, TheRunLoopSpendsItsBudgetWhereControlTransfers) {
    CPageTerminal terminal;
    CVirtualMachine machine(terminal, CVirtualMachine::CCallerDriven{});
    machine.SetEngine(CVirtualMachine::Engine::Loop);
    // Four commands to the first jump, then two a pass: a slice of 10 leaves at the jump's
    // target after the fourth pass.
    machine.InstallCode({C(Opcode::Push, I(1), 1), C(Opcode::Store, Ref(0), 1),
                         C(Opcode::Push, I(0), 2), C(Opcode::Jump, Lab(2), 2)});
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.RunSlice(10), CVirtualMachine::SliceEnd::Budget);
    EXPECT_EQ(machine.GetPc(), 2);
    EXPECT_EQ(machine.GetStack().GetCount(), 4); // a push in each pass
}

} // namespace
