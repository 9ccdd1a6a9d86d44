// The machine on its real worker thread: states, step modes, input waits, the views' lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "support/CWatchdog.h"

using namespace assembly;
using namespace std::chrono_literals;

namespace {

// Waits (generously: sanitizers are slow) until the machine is in state `s`.
bool AwaitState(const CVirtualMachine& machine, VMState s) {
    // A steady clock, so that a change of the system time neither shortens nor extends the wait.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The state is sampled, so a state that the machine only passes through can be missed; wait
    // for one in which it stays. A state it is already in counts at once: waiting for Paused after
    // a step relies on Start having left Paused before it returns.
    while (machine.GetState() != s) {
        // A machine that never gets there fails the caller's assertion instead of hanging the test
        // run.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// The worker changes pc while a program runs, so it is read under the view lock, held just for
// this one read.
int32_t PcOf(const CVirtualMachine& machine) {
    CVirtualMachine::CViewLock lock(machine);
    return machine.GetPc();
}

std::vector<CVMCommand> EndlessLoop() {
    // The jump goes to itself: between any two commands pc is 0 and the stack is empty, whenever a
    // test looks.
    return {C(Opcode::Jump, Lab(0), 1)};
}

// A loop the native engine compiles as one region, its cells in registers: cell 1 := cell 0,
// forever.
std::vector<CVMCommand> EndlessCopyingLoop() {
    return {C(Opcode::Push, I(0), 1), C(Opcode::Store, Ref(0), 1), C(Opcode::Load, Ref(0), 2),
            C(Opcode::Store, Ref(1), 2), C(Opcode::Jump, Lab(2), 2)};
}

// ввод() as a statement, then End.
std::vector<CVMCommand> ReadOnce() {
    return {C(Opcode::Push, I(0), 1), C(Opcode::Call, Sys(&SysInput), 1),
            C(Opcode::Store, Ref(0), 1), C(Opcode::End, E(), 2)};
}

class Machine : public ::testing::Test {
protected:
    // Declared before the machine and so destroyed after it: the worker may still be waiting on
    // the terminal when the machine's destructor begins.
    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

TEST_F(Machine, StartsStoppedWithNothingInstalled) {
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_STREQ(machine.GetLastError().message, "OK");
    EXPECT_EQ(machine.GetCodeCount(), 0);
    // No command is current yet, which shows as line -1.
    EXPECT_EQ(machine.GetCurrent().line, -1);
    EXPECT_FALSE(machine.Poll());
}

TEST_F(Machine, RunsToTheEndAndAnnouncesIt) {
    machine.InstallCode(SummingLoop(1000));
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(AwaitState(machine, VMState::Stopped));
    // The end is announced once: the first Poll reports it and the second has nothing new.
    EXPECT_TRUE(machine.Poll());
    EXPECT_FALSE(machine.Poll());
    // 1 + 2 + ... + 1000 = 1000 * 1001 / 2 = 500500.
    EXPECT_EQ(machine.GetMemory().At(2).AsInteger(), 500500);
    EXPECT_EQ(machine.GetCurrent().opcode, Opcode::End);
}

TEST_F(Machine, ARunTimeErrorSurfacesAtTheNextPoll) {
    machine.InstallCode({C(Opcode::Push, I(1), 1), C(Opcode::Push, R(1.0), 2),
                         C(Opcode::Add, E(), 3), C(Opcode::End, E(), 4)});
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(AwaitState(machine, VMState::Error));
    // The worker only records the error; Poll throws it on the calling thread and moves the
    // machine from Error to Stopped.
    EXPECT_EQ(ErrorOf([&] { machine.Poll(); }), msg::kTypeMismatch);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_EQ(machine.GetCurrent().line, 3);
    EXPECT_STREQ(machine.GetCurrent().GetName(), "ADD");
    EXPECT_STREQ(machine.GetLastError().message, msg::kTypeMismatch);
    // Add had already taken the real 1.0 when it refused the types, so the integer 1 is what
    // remains.
    EXPECT_EQ(StackTexts(machine), std::vector<std::string>{"1"}); // kept for the stack view
}

TEST_F(Machine, StepIntoFromStoppedExecutesNothing) {
    machine.InstallCode(SummingLoop(3));
    machine.Start(StepMode::StepInto, -1);
    // No waiting here: a step from Stopped has paused before the first command by the time Start
    // returns.
    EXPECT_EQ(machine.GetState(), VMState::Paused);
    EXPECT_EQ(PcOf(machine), 0);
    EXPECT_EQ(machine.GetStack().GetCount(), 0);
}

TEST_F(Machine, OneMachineCommandFromPausedExecutesExactlyOne) {
    machine.InstallCode(SummingLoop(3));
    machine.Start(StepMode::StepCommand, -1);
    ASSERT_EQ(machine.GetState(), VMState::Paused);
    // The start above only paused at command 0, so these three steps execute commands 0, 1 and 2.
    for (int32_t expectedPc : {1, 2, 3}) {
        machine.Start(StepMode::StepCommand, -1);
        ASSERT_TRUE(AwaitState(machine, VMState::Paused));
        EXPECT_EQ(PcOf(machine), expectedPc);
    }
    EXPECT_EQ(machine.GetStack().GetCount(), 1); // Load, Store, Push
}

TEST_F(Machine, StepIntoOverACallPausesAtTheFunctionsFirstCommand) {
    machine.InstallCode({C(Opcode::Push, I(0), 1), C(Opcode::Call, Fn(4), 1),
                         C(Opcode::Store, E(), 1), C(Opcode::End, E(), 2),
                         C(Opcode::Assert, I(0), 7), C(Opcode::Load, E(), 8),
                         C(Opcode::Ret, I(0), 8)});
    machine.Start(StepMode::StepInto, -1);
    machine.Start(StepMode::StepInto, -1);
    ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    EXPECT_EQ(PcOf(machine), 4);
    EXPECT_EQ(machine.GetTargetLine(), 1);
    machine.Start(StepMode::StepInto, -1); // the Assert's line 7 to line 8
    ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    EXPECT_EQ(PcOf(machine), 5);
}

TEST_F(Machine, RunToCursorPausesBeforeTheLineAndEndsWhenItIsNeverReached) {
    machine.InstallCode(SummingLoop(3));
    machine.Start(StepMode::RunToLine, 4);
    ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    EXPECT_EQ(PcOf(machine), 20);
    machine.Stop();
    machine.Start(StepMode::RunToLine, 99);
    ASSERT_TRUE(AwaitState(machine, VMState::Stopped));
    EXPECT_EQ(machine.GetMemory().At(2).AsInteger(), 6);
}

TEST_F(Machine, ASituationCaughtDuringOneCommandStepsRunsTheHandlersFirstCommand) {
    machine.InstallCode({C(Opcode::Load, Sit(0), 1), C(Opcode::Handle, Lab(7), 1),
                         C(Opcode::Push, I(1), 2), C(Opcode::Push, I(0), 2), C(Opcode::Div, E(), 2),
                         C(Opcode::StopHandle, E(), 3), C(Opcode::End, E(), 4),
                         C(Opcode::Push, I(9), 5), C(Opcode::End, E(), 6)});
    machine.Start(StepMode::StepCommand, -1);
    // Four steps execute commands 0 to 3: the handler is set up and the operands 1 and 0 are on
    // the stack.
    for (int i = 0; i < 4; ++i) {
        machine.Start(StepMode::StepCommand, -1);
        ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    }
    ASSERT_EQ(PcOf(machine), 4); // before the Div
    machine.Start(StepMode::StepCommand, -1);
    ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    // The division by zero sends control to the handler at 7, and the same step also executes the
    // Push there, leaving pc at 8.
    EXPECT_EQ(PcOf(machine), 8);
    // Catching the situation has cleared the operands and the handler's own entry, so only the
    // handler's 9 is left.
    EXPECT_EQ(StackTexts(machine), std::vector<std::string>{"9"});
}

TEST_F(Machine, RefusalsInTheWrongState) {
    machine.InstallCode(EndlessLoop());
    EXPECT_EQ(ErrorOf([&] { machine.Pause(); }), msg::kMustBeRunning);
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(ErrorOf([&] { machine.Start(StepMode::StepCommand, -1); }),
              msg::kMustBeStoppedOrPaused);
    EXPECT_EQ(machine.GetStepMode(), StepMode::Run); // a refused start changes nothing
    // Reset needs a stopped machine; being paused or running is not enough.
    EXPECT_EQ(ErrorOf([&] { machine.Reset(); }), msg::kMustBeStopped);
    EXPECT_EQ(machine.GetState(), VMState::Running);
    machine.Pause();
    // Pausing twice is refused as well, since the machine is no longer running.
    EXPECT_EQ(ErrorOf([&] { machine.Pause(); }), msg::kMustBeRunning);
    machine.Stop();
    EXPECT_EQ(ErrorOf([&] { machine.Reset(); }), "");
}

TEST_F(Machine, PauseAndStopOfAnEndlessProgramTakeEffect) {
    machine.InstallCode(EndlessLoop());
    machine.Start(StepMode::Run, -1);
    // Gives the worker time to get into the loop, so that the pause interrupts a program under
    // way.
    std::this_thread::sleep_for(5ms);
    machine.Pause();
    EXPECT_EQ(machine.GetState(), VMState::Paused);
    const int64_t before = PcOf(machine);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(PcOf(machine), before); // nothing executes while paused
    // From Paused, Start resumes the program.
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(machine.GetState(), VMState::Running);
    machine.Stop();
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
}

TEST_F(Machine, ReadersGetTheLockWhileAProgramRuns) {
    machine.InstallCode(EndlessLoop());
    machine.Start(StepMode::Run, -1);
    for (int i = 0; i < 200; ++i) {
        // Taken and released in every round. If the worker kept the lock for its whole run, the
        // first round would never get past this line.
        CVirtualMachine::CViewLock lock(machine);
        EXPECT_EQ(machine.GetPc(), 0);
        EXPECT_EQ(machine.GetStack().GetCount(), 0);
    }
    machine.Stop();
}

TEST_F(Machine, ReadersGetTheLockWhileALoopRunsInRegisters) {
    const CWatchdog watchdog("a reader waiting while a loop runs");
    machine.InstallCode(EndlessCopyingLoop());
    machine.Start(StepMode::Run, -1);
    std::this_thread::sleep_for(20ms); // into the loop, which a reader must make leave
    for (int i = 0; i < 200; ++i) {
        CVirtualMachine::CViewLock lock(machine);
        const CValue& copy = machine.GetMemory().At(1); // written back from its register
        EXPECT_TRUE(copy.GetType() == ValueType::Empty32 ||
                    (copy.GetType() == ValueType::Integer && copy.Number() == 0));
    }
    machine.Stop();
}

TEST_F(Machine, InstallingWhileRunningStopsAndTheNextRunUsesTheNewCode) {
    machine.InstallCode(EndlessLoop());
    machine.Start(StepMode::Run, -1);
    machine.InstallCode(SummingLoop(10));
    // InstallCode stops the running program itself, and has done so when it returns.
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    EXPECT_EQ(machine.GetCodeCount(), 23);
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(AwaitState(machine, VMState::Stopped));
    // 1 + 2 + ... + 10 = 55, so the worker has dropped the endless loop for the new code.
    EXPECT_EQ(machine.GetMemory().At(2).AsInteger(), 55);
}

TEST_F(Machine, AnInputWaitReturnsTheTypedLine) {
    machine.InstallCode(ReadOnce());
    machine.Start(StepMode::Run, -1);
    // Typing only after the worker has begun to wait makes sure the line ends a real wait.
    terminal.AwaitWaits(1);
    terminal.Type("  -42abc");
    ASSERT_TRUE(AwaitState(machine, VMState::Stopped));
    // Leading spaces are skipped and reading stops at the first character that is not part of the
    // number.
    EXPECT_EQ(machine.GetMemory().At(0).AsInteger(), -42);
}

TEST_F(Machine, StopWhileWaitingForInputEndsTheWait) {
    machine.InstallCode(ReadOnce());
    machine.Start(StepMode::Run, -1);
    terminal.AwaitWaits(1);
    machine.Stop();
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
    // The worker is free again: a new run waits anew and finishes with the line typed for it.
    machine.Start(StepMode::Run, -1);
    // The terminal counts waits over its whole life, and the stopped run made the first one.
    terminal.AwaitWaits(2);
    terminal.Type("7");
    ASSERT_TRUE(AwaitState(machine, VMState::Stopped));
    EXPECT_EQ(machine.GetMemory().At(0).AsInteger(), 7);
    // Nothing of the abandoned call is left over; the value read went into cell 0.
    EXPECT_EQ(machine.GetStack().GetCount(), 0);
}

TEST_F(Machine, TheUsersStopWinsOverTheStepsOwnPause) {
    machine.InstallCode(ReadOnce());
    // Pauses before command 0; the next start executes the Push.
    machine.Start(StepMode::StepCommand, -1);
    machine.Start(StepMode::StepCommand, -1); // Push
    ASSERT_TRUE(AwaitState(machine, VMState::Paused));
    machine.Start(StepMode::StepCommand, -1); // the Call waits for input
    terminal.AwaitWaits(1);
    machine.Stop();
    // Time for the worker to leave the interrupted Call. Finishing the step would normally set
    // Paused, which must not replace the Stopped set by the user.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
}

TEST_F(Machine, AStepsOwnErrorWinsOverAPause) {
    machine.InstallCode(ReadOnce());
    machine.Start(StepMode::Run, -1);
    terminal.AwaitWaits(1);
    // Returns while the Call is still waiting, so the failure below reaches a machine already
    // asked to pause.
    machine.Pause();
    terminal.Fail("Ввод исчерпан"_cp);
    // The pause must not hide the error, or Poll would have nothing to report.
    ASSERT_TRUE(AwaitState(machine, VMState::Error));
    EXPECT_EQ(ErrorOf([&] { machine.Poll(); }), "Ввод исчерпан"_cp);
}

// The IDE sleeps until a machine tells it of a change: every change of state is told, the end of
// a run on the worker's own thread.
TEST(MachineChanges, EveryChangeOfStateIsTold) {
    CScriptedTerminal terminal;
    std::atomic<int> told{0};
    std::atomic<int> toldByWorker{0};
    const std::thread::id caller = std::this_thread::get_id();
    CVirtualMachine machine(terminal, [&] {
        ++told;
        if (std::this_thread::get_id() != caller)
            ++toldByWorker;
    });
    const auto awaitTold = [&](int n) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (told.load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100us);
        return told.load();
    };
    machine.InstallCode(EndlessLoop()); // stopped: told
    EXPECT_EQ(told.load(), 1);
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(told.load(), 2);
    machine.Pause();
    EXPECT_EQ(told.load(), 3);
    machine.Stop();
    EXPECT_EQ(told.load(), 4);
    EXPECT_EQ(toldByWorker.load(), 0);

    machine.InstallCode(SummingLoop(1000));
    machine.Start(StepMode::Run, -1);
    EXPECT_EQ(awaitTold(7), 7); // installed, running, and the end
    EXPECT_EQ(toldByWorker.load(), 1);
    EXPECT_EQ(machine.GetState(), VMState::Stopped);
}

TEST(MachineLifetime, DestroyingAMachineThatWaitsForInputDoesNotHang) {
    CScriptedTerminal terminal;
    const CWatchdog watchdog("destroying a machine that waits for input");
    for (int i = 0; i < 3; ++i) {
        CVirtualMachine machine(terminal);
        machine.InstallCode(ReadOnce());
        machine.Start(StepMode::Run, -1);
        terminal.AwaitWaits(i + 1);
    }
    EXPECT_EQ(terminal.Waits(), 3); // each machine waited once and let go when it went
}

TEST(MachineLifetime, DestroyingARunningMachineDoesNotHang) {
    CScriptedTerminal terminal;
    const CWatchdog watchdog("destroying a running machine");
    {
        CVirtualMachine machine(terminal);
        machine.InstallCode(EndlessLoop());
        machine.Start(StepMode::Run, -1);
    }
    EXPECT_EQ(terminal.Lines().size(), 1u); // it printed nothing
}

} // namespace
