// What the debugger's windows show at a pause: the calls, and a frame's variables with arrays
// opened a page at a time and the values changed since the last pause marked.
#include <gtest/gtest.h>

#include <chrono>

#include "compiler/CompileText.h"
#include "document/CDebugViews.h"
#include "support/CScriptedTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

using namespace std::chrono_literals;

namespace {
const char* const kProgram = "программа\n"                              // 1
                             "ф32 a := 1, v := лок вект [3 : 2] ф32;\n" // 2
                             "процедура p = проц (ф32 n)\n"             // 3
                             "начало\n"                                 // 4
                             "    ф32 t := n * 10;\n"                   // 5
                             "    v[1, 1] := t;\n"                      // 6
                             "    если n > 0 то p(n - 1) все\n"         // 7
                             "конец;\n"                                 // 8
                             "a := 2;\n"                                // 9
                             "p(2)\n"                                   // 10
                             "конец";                                   // 11

// The models give cp1251 text while the literals here are UTF-8, so anything that may hold
// Cyrillic letters is converted before it is compared.
std::string U(const std::string& text) {
    return cp1251::ToUtf8(text);
}

// "name:type=value" for each row, with "*" for a changed one and "+"/"-" for an array's state.
std::string Render(const CVariablesModel& model) {
    std::string text;
    for (const CVariableRow& row : model.Rows()) {
        text += std::string(size_t(row.depth), ' ') + U(row.name) + ":" + U(row.type) + "=" +
                U(row.value) + (row.changed ? "*" : "") +
                (row.expandable ? (row.expanded ? "-" : "+") : "") + "\n";
    }
    return text;
}

class DebugViews : public ::testing::Test {
protected:
    void SetUp() override {
        CCompileOutcome outcome = CompileText(cp1251::FromUtf8(kProgram));
        ASSERT_TRUE(outcome.Succeeded());
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    }
    // Runs to the next stop at the breakpoints.
    void RunTo(std::vector<int32_t> lines) {
        machine.SetBreakpoints(std::move(lines));
        machine.Start(StepMode::Run, -1);
        // One wait is bounded to 100 ms, so the state is asked again until the machine leaves
        // Running. A program that met no breakpoint has ended instead of pausing and fails the
        // assertion.
        while (machine.GetState() == VMState::Running)
            machine.WaitWhileRunning(100ms);
        ASSERT_EQ(machine.GetState(), VMState::Paused);
    }
    // Both models read the machine under one lock, so the variables and the calls describe the
    // same pause. Frame -1 selects the innermost call.
    void Capture(int frame = -1) {
        CVirtualMachine::CViewLock lock(machine);
        variables.Capture(machine, frame);
        calls.Capture(machine);
    }
    void Toggle(size_t row) {
        CVirtualMachine::CViewLock lock(machine);
        variables.Toggle(machine, row);
    }

    CScriptedTerminal terminal;
    // Declared after the terminal, so it is destroyed first and never outlives it.
    CVirtualMachine machine{terminal};
    CVariablesModel variables;
    CCallsModel calls;
};

TEST_F(DebugViews, AtTheTopLevelOnlyTheProgramsVariables) {
    RunTo({9});
    Capture();
    EXPECT_EQ(Render(variables), "a:целое=1\nv:массив=[3, 2]+\n");
    ASSERT_EQ(calls.Rows().size(), 1u);
    EXPECT_EQ(U(calls.Rows()[0].name), "программа");
    EXPECT_EQ(calls.Rows()[0].line, 9);
}

TEST_F(DebugViews, InARoutineItsParametersAndLocalsComeFirstAndChangesAreMarked) {
    RunTo({9});
    Capture();
    RunTo({6});
    Capture();
    // Only a has the mark: it was 1 at the last capture. n and t are new with the call, and v[1,
    // 1] is not yet assigned.
    EXPECT_EQ(Render(variables), "n:целое=2\nt:целое=20\na:целое=2*\nv:массив=[3, 2]+\n");
    ASSERT_EQ(calls.Rows().size(), 2u);
    EXPECT_EQ(U(calls.Rows()[1].name), "p");
    EXPECT_EQ(calls.Rows()[1].line, 6);
    EXPECT_EQ(calls.Rows()[0].line, 10); // the call
}

TEST_F(DebugViews, EachFrameOfARecursionShowsItsOwnParameter) {
    RunTo({6});
    // Starting a paused machine resumes it: the first stop is in p(2), the second in p(1), which
    // makes three frames with the program's own.
    RunTo({6});
    Capture();
    EXPECT_EQ(calls.Rows().size(), 3u);
    EXPECT_EQ(Render(variables).rfind("n:целое=1\n", 0), 0u);
    {
        CVirtualMachine::CViewLock lock(machine);
        variables.ShowFrame(machine, 1); // the outer call of p, at the same pause
    }
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // first row is n. Frames count from the outermost, as the rows of calls do.
    EXPECT_EQ(Render(variables).rfind("n:целое=2\n", 0), 0u);
    EXPECT_EQ(calls.Rows()[1].line, 7); // it stands at its call of p
}

TEST_F(DebugViews, AnArrayOpensOnDemandAndStaysOpenAcrossPauses) {
    RunTo({6});
    Capture();
    const size_t row = 3; // v
    ASSERT_EQ(U(variables.Rows()[row].name), "v");
    Toggle(row);
    EXPECT_EQ(Render(variables),
              "n:целое=2\nt:целое=20\na:целое=2\nv:массив=[3, 2]-\n"
              " [0, 0]:пусто32=пусто32\n [0, 1]:пусто32=пусто32\n [1, 0]:пусто32=пусто32\n"
              " [1, 1]:пусто32=пусто32\n [2, 0]:пусто32=пусто32\n [2, 1]:пусто32=пусто32\n");
    RunTo({7});
    Capture();
    EXPECT_EQ(variables.Rows()[7].value, "20");
    EXPECT_TRUE(variables.Rows()[7].changed);
    Toggle(row);
    EXPECT_EQ(variables.Rows().size(), 4u);
}

TEST_F(DebugViews, ALargeArrayShowsAPageThenMore) {
    CCompileOutcome outcome =
        CompileText(cp1251::FromUtf8("программа ф32 big := лок [250] ф32;\nbig[0] := 1\nконец"));
    ASSERT_TRUE(outcome.Succeeded());
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    RunTo({2});
    Capture();
    Toggle(0);
    ASSERT_EQ(variables.Rows().size(), 1u + 100u + 1u);
    EXPECT_TRUE(variables.Rows().back().more);
    EXPECT_EQ(U(variables.Rows().back().value), "ещё 150");
    Toggle(variables.Rows().size() - 1);
    EXPECT_EQ(variables.Rows().size(), 1u + 200u + 1u);
    Toggle(variables.Rows().size() - 1);
    EXPECT_EQ(variables.Rows().size(), 1u + 250u);
}
// Each call has its parameters: a deeper call of the same routine is a frame of its own, new at
// this pause, and the outer one, chosen, is compared with what it held itself.
TEST_F(DebugViews, AChosenFrameIsMarkedAgainstItsOwnValues) {
    RunTo({6});
    Capture();
    EXPECT_EQ(Render(variables), "n:целое=2\nt:целое=20\na:целое=2\nv:массив=[3, 2]+\n");
    RunTo({6});
    Capture();
    EXPECT_EQ(Render(variables), "n:целое=1\nt:целое=10*\na:целое=2\nv:массив=[3, 2]+\n");
    {
        CVirtualMachine::CViewLock lock(machine);
        variables.ShowFrame(machine, 1);
    }
    EXPECT_EQ(Render(variables), "n:целое=2\nt:целое=10*\na:целое=2\nv:массив=[3, 2]+\n");
    {
        CVirtualMachine::CViewLock lock(machine);
        variables.ShowFrame(machine, 0);
    }
    EXPECT_EQ(Render(variables), "a:целое=2\nv:массив=[3, 2]+\n");
}

const char* const kParameterChanged = "программа\n"                  // 1
                                      "процедура q = проц (ф32 m)\n" // 2
                                      "начало\n"                     // 3
                                      "    печать(m)\n"              // 4
                                      "конец;\n"                     // 5
                                      "процедура p = проц (ф32 n)\n" // 6
                                      "начало\n"                     // 7
                                      "    n := n + 1;\n"            // 8
                                      "    q(n)\n"                   // 9
                                      "конец;\n"                     // 10
                                      "p(1)\n"                       // 11
                                      "конец";                       // 12

// A parameter changed by a step is marked as a variable is, in its call whichever is shown.
TEST_F(DebugViews, AParameterChangedByAStepIsMarked) {
    CCompileOutcome outcome = CompileText(cp1251::FromUtf8(kParameterChanged));
    ASSERT_TRUE(outcome.Succeeded());
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    RunTo({8});
    Capture();
    EXPECT_EQ(Render(variables), "n:целое=1\n");
    machine.Start(StepMode::StepOver, -1);
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(100ms);
    ASSERT_EQ(machine.GetState(), VMState::Paused);
    Capture();
    EXPECT_EQ(calls.Rows().back().line, 9);
    EXPECT_EQ(Render(variables), "n:целое=2*\n");
    RunTo({4});
    Capture();
    EXPECT_EQ(Render(variables), "m:целое=2\n"); // a call new at this pause
    {
        CVirtualMachine::CViewLock lock(machine);
        variables.ShowFrame(machine, 1);
    }
    EXPECT_EQ(Render(variables), "n:целое=2\n"); // as at the last pause
}

// Chosen after a call went deeper, a caller's parameter that changed meanwhile is marked.
TEST_F(DebugViews, ACallersParameterChangedSinceThePauseIsMarked) {
    CCompileOutcome outcome = CompileText(cp1251::FromUtf8(kParameterChanged));
    ASSERT_TRUE(outcome.Succeeded());
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    RunTo({8});
    Capture();
    RunTo({4});
    Capture(1);
    EXPECT_EQ(Render(variables), "n:целое=2*\n");
}

// Once the program has ended it stands at no line: no row of the chain names one below 0.
TEST_F(DebugViews, AfterTheEndNoCallHasANegativeLine) {
    machine.Start(StepMode::Run, -1);
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(100ms);
    ASSERT_EQ(machine.GetState(), VMState::Stopped);
    {
        CVirtualMachine::CViewLock lock(machine);
        calls.Capture(machine);
    }
    for (const CCallRow& row : calls.Rows())
        EXPECT_GE(row.line, 0);
}
} // namespace
