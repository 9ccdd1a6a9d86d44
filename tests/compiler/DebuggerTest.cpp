// The debugger's modes on the real worker thread, on compiled programs: breakpoints, step over,
// step out and run to the cursor, with calls, recursion and situations caught outside the call.
#include <gtest/gtest.h>

#include <chrono>

#include "CompilerTestSupport.h"
#include "support/CScriptedTerminal.h"

using namespace std::chrono_literals;

namespace {
using Engine = CVirtualMachine::Engine;

// Line numbers below are those of the source texts, counted from 1.
const char* const kCalls = "программа\n"                  // 1
                           "ф32 s := 0, i;\n"             // 2
                           "процедура f = проц (ф32 n)\n" // 3
                           "начало\n"                     // 4
                           "    s := s + n;\n"            // 5
                           "    s := s * 2\n"             // 6
                           "конец;\n"                     // 7
                           "для i от 1 до 3 цикл\n"       // 8
                           "    f(i);\n"                  // 9
                           "    s := s + 1\n"             // 10
                           "повторить;\n"                 // 11
                           "печать(s)\n"                  // 12
                           "конец";                       // 13

const char* const kRecursion = "программа\n"                         // 1
                               "процедура p = проц (ф32 n) начало\n" // 2
                               "    если n > 0 то p(n - 1) все;\n"   // 3
                               "    печать(n)\n"                     // 4
                               "конец;\n"                            // 5
                               "p(3);\n"                             // 6
                               "печать(9)\n"                         // 7
                               "конец";                              // 8

const char* const kCaughtOutside = "программа\n"                  // 1
                                   "ф32 r := 0;\n"                // 2
                                   "статсит ой;\n"                // 3
                                   "процедура g = проц (ф32 n)\n" // 4
                                   "начало\n"                     // 5
                                   "    если n > 0 то ой! все;\n" // 6
                                   "    r := 1\n"                 // 7
                                   "конец;\n"                     // 8
                                   "до ой начало\n"               // 9
                                   "    g(1);\n"                  // 10
                                   "    r := 2\n"                 // 11
                                   "конец;\n"                     // 12
                                   "r := r + 10;\n"               // 13
                                   "печать(r)\n"                  // 14
                                   "конец";                       // 15

// The test parameter picks the engine, so each engine has to give the same stops. gtest builds a
// new fixture for each test, so no breakpoints, code or terminal text carry over from one test to
// the next.
class Debugger : public ::testing::TestWithParam<Engine> {
protected:
    // The outcome is not const because its commands and debug table are moved into the machine. It
    // must not be read after InstallCode.
    void Load(const char* source) {
        CCompileOutcome outcome = support::Compile(source);
        ASSERT_TRUE(outcome.Succeeded()) << support::Describe(outcome);
        machine.SetEngine(GetParam());
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    }
    // Starts `mode` and waits until the machine is no longer running.
    VMState Go(StepMode mode, int32_t line = -1) {
        machine.Start(mode, line);
        return Settle();
    }
    // The worker runs on its own thread, so the state is polled in slices of at most 100 ms. The
    // 20 s deadline turns a hang into a failed expectation: the state returned is then still
    // Running, which matches neither Paused nor Stopped.
    VMState Settle() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (machine.GetState() == VMState::Running &&
               std::chrono::steady_clock::now() < deadline)
            machine.WaitWhileRunning(100ms);
        return machine.GetState();
    }
    // The view lock is held across both reads, so the pc and the code belong to the same moment. A
    // pc equal to the code count has no command and gives -1.
    int32_t Line() {
        CVirtualMachine::CViewLock lock(machine);
        const int32_t pc = machine.GetPc();
        return pc < machine.GetCodeCount() ? machine.GetCode()[size_t(pc)].line : -1;
    }
    // The call chain counts the main program as well, hence the minus one: 0 is the top level and
    // 1 is inside a single call.
    int32_t Depth() {
        CVirtualMachine::CViewLock lock(machine);
        return static_cast<int32_t>(machine.GetCallChain().size()) - 1;
    }
    // The value of parameter `index` in the innermost frame.
    std::string Parameter(int32_t index) {
        CVirtualMachine::CViewLock lock(machine);
        return machine.GetStack().At(machine.GetStack().GetFrame() + index).ToString();
    }
    // Cells are numbered in order of declaration over the whole program. In kCalls, s is cell 0
    // and i is cell 1.
    std::string Global(int32_t cell) {
        CVirtualMachine::CViewLock lock(machine);
        return machine.GetMemory().At(cell).ToString();
    }

    // The terminal must be declared before the machine that is built on it. Members are destroyed
    // in reverse order, so the machine goes first, while its terminal still exists.
    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

TEST_P(Debugger, ABreakpointStopsEachTimeControlEntersItsLine) {
    Load(kCalls);
    machine.SetBreakpoints({5});
    for (const char* n : {"1", "2", "3"}) {
        ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
        EXPECT_EQ(Line(), 5);
        EXPECT_EQ(Depth(), 1);
        EXPECT_EQ(Parameter(0), n);
    }
    EXPECT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "29 ");
}

TEST_P(Debugger, ReturningIntoABreakpointsLineIsNoEntry) {
    Load(kCalls);
    machine.SetBreakpoints({9});
    int stops = 0;
    while (Go(StepMode::Run) == VMState::Paused) {
        EXPECT_EQ(Line(), 9);
        EXPECT_EQ(Global(1), std::to_string(++stops)); // i: once for each pass of the loop
    }
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(terminal.Text(), "29 ");
}

TEST_P(Debugger, ALoopWithinOneLineStopsOnceAndAFirstLineBeforeAnything) {
    Load("программа ф32 s := 0, i; для i от 1 до 1000 цикл s := s + i повторить;\n"
         "печать(s)\nконец");
    machine.SetBreakpoints({1});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    EXPECT_EQ(machine.GetStack().GetCount(), 0); // before the first command
    EXPECT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "500500 ");
}

TEST_P(Debugger, BreakpointsSetWhilePausedAndClearedTakeEffect) {
    Load(kCalls);
    machine.SetBreakpoints({10});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    EXPECT_EQ(Line(), 10);
    machine.SetBreakpoints({});
    EXPECT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "29 ");
}

TEST_P(Debugger, RunToTheCursorOnTheCurrentLineWaitsForItToBeEnteredAgain) {
    Load(kCalls);
    ASSERT_EQ(Go(StepMode::RunToLine, 10), VMState::Paused);
    EXPECT_EQ(Global(1), "1");
    ASSERT_EQ(Go(StepMode::RunToLine, 10), VMState::Paused);
    EXPECT_EQ(Line(), 10);
    EXPECT_EQ(Global(1), "2"); // a whole pass later, not one command
}

TEST_P(Debugger, StepOverRunsTheCallWhole) {
    Load(kCalls);
    machine.SetBreakpoints({9});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    // With the breakpoints cleared, the next stop can come only from the step itself. The same is
    // done before the other steps that are tested alone.
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Line(), 10);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(Global(0), "2"); // (0 + 1) * 2
}

TEST_P(Debugger, StepOverStopsAtABreakpointInsideTheCall) {
    Load(kCalls);
    machine.SetBreakpoints({9, 6});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    ASSERT_EQ(Line(), 9);
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Line(), 6);
    EXPECT_EQ(Depth(), 1);
}

TEST_P(Debugger, StepOverAtARoutinesLastLineReturnsToTheCaller) {
    Load(kCalls);
    machine.SetBreakpoints({7}); // its result and return
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(Line(), 9);
}

TEST_P(Debugger, StepOutReturnsToTheCallerAndAtTheTopRunsToTheEnd) {
    Load(kCalls);
    machine.SetBreakpoints({5});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOut), VMState::Paused);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(Line(), 9);
    EXPECT_EQ(Global(0), "2");
    // At depth 0 there is no caller to return to, so the step acts as a plain run: the two
    // remaining passes are completed and the result is printed.
    EXPECT_EQ(Go(StepMode::StepOut), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "29 ");
}

TEST_P(Debugger, RecursionStepsOutOneLevelAndStepsOverWhole) {
    Load(kRecursion);
    machine.SetBreakpoints({4});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // the deepest call prints first
    EXPECT_EQ(Depth(), 4);
    EXPECT_EQ(Parameter(0), "0");
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOut), VMState::Paused);
    EXPECT_EQ(Depth(), 3);
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(Parameter(0), "1");

    // Stop abandons the paused run, and the next start begins the program afresh. The terminal
    // keeps its text, so the 0 printed by the first run stays in front of the second run's output.
    machine.Stop();
    machine.SetBreakpoints({3});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // the outermost call
    ASSERT_EQ(Depth(), 1);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Line(), 4);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Parameter(0), "3");
    EXPECT_EQ(terminal.Text(), "0 0 1 2 "); // the first run printed its 0
}

// g never returns normally, so a step that waited only for the return address would run on to the
// end. Landing in a handler at the caller's depth has to end the step too.
TEST_P(Debugger, StepOverACallWhoseSituationIsCaughtOutsideIt) {
    Load(kCaughtOutside);
    machine.SetBreakpoints({10});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Depth(), 0);
    EXPECT_NE(Line(), 10);
    EXPECT_EQ(Global(0), "0"); // neither r := 1 nor r := 2 ran
    EXPECT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "10 ");
}

TEST_P(Debugger, StepOutOfARoutineWhoseSituationIsCaughtInTheCaller) {
    Load(kCaughtOutside);
    machine.SetBreakpoints({6});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOut), VMState::Paused);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(Global(0), "0");
}

TEST_P(Debugger, ABreakpointAtAHandlerStopsWhenTheSituationArrives) {
    Load("программа\nф32 r := 0;\nдо делнаноль начало\n  r := 1 / 0\nконец;\nr := 5;\n"
         "печать(r)\nконец");
    // Catching lands on the jump out of the handler, which carries its block's "конец" line.
    machine.SetBreakpoints({5});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // the situation has arrived
    EXPECT_EQ(Line(), 5);
    EXPECT_EQ(Global(0), "0");
    EXPECT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(terminal.Text(), "5 ");
}

// The user's Stop wins over whatever the step in progress decides.
TEST_P(Debugger, StopDuringEachModeLeavesTheMachineStopped) {
    // w blocks in ввод(), which holds each mode in the middle of its work until Stop arrives.
    Load("программа\nф32 x;\nпроцедура w = проц (ф32 n) начало x := ввод() конец;\n"
         "w(1);\nпечать(x)\nконец");
    for (const StepMode mode : {StepMode::StepOver, StepMode::StepOut, StepMode::Run}) {
        SCOPED_TRACE(static_cast<int>(mode));
        machine.Stop();
        machine.SetBreakpoints({4});
        ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // at w(1)
        // Each mode needs something that could pause it later. Run gets a breakpoint on the line
        // after the call, while the two steps have their own stopping places. Step out must first
        // be inside w, hence the extra step into it below.
        machine.SetBreakpoints(mode == StepMode::Run ? std::vector<int32_t>{5}
                                                     : std::vector<int32_t>{});
        if (mode == StepMode::StepOut) {
            ASSERT_EQ(Go(StepMode::StepInto), VMState::Paused); // into w
        }
        // The count grows over all the modes, so it is compared with a baseline. It is read before
        // Start because the worker could otherwise reach its wait first, and AwaitWaits would then
        // expect one wait too many.
        const int waits = terminal.Waits();
        machine.Start(mode, -1);
        terminal.AwaitWaits(waits + 1);
        machine.Stop();
        EXPECT_EQ(Settle(), VMState::Stopped);
        // The state is read a second time to show that the interrupted step does not replace
        // Stopped with Paused afterwards.
        EXPECT_EQ(machine.GetState(), VMState::Stopped);
    }
}

// Each TEST_P above runs once for each of the three engines. The lambda supplies the suffix of the
// test's name, which gtest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, Debugger,
                         ::testing::Values(Engine::Native, Engine::Loop, Engine::Step),
                         [](const auto& info) {
                             return info.param == Engine::Native ? "Native"
                                    : info.param == Engine::Loop ? "Loop"
                                                                 : "Step";
                         });
} // namespace
