// Stepping by lines as a student sees it: the pause stands only before statements that execute,
// in the order they execute, never on a closing keyword, a routine's heading or a branch not
// taken; a variable shows its new value as soon as the pause has left its statement. A
// breakpoint on a conditional's line stops once a pass, and a run-time error names its
// statement's line. On the three engines.
#include <gtest/gtest.h>

#include <chrono>

#include "CompilerTestSupport.h"
#include "support/CScriptedTerminal.h"

using namespace std::chrono_literals;

namespace {
using Engine = CVirtualMachine::Engine;

const char* const kBranches = "программа\n"                  // 1
                              "ф32 x := 0, i;\n"             // 2
                              "процедура f = проц (ф32 n)\n" // 3
                              "начало\n"                     // 4
                              "    x := x + n\n"             // 5
                              "конец;\n"                     // 6
                              "если x = 1 то\n"              // 7
                              "    x := 10\n"                // 8
                              "инес x = 0 то\n"              // 9
                              "    x := 20\n"                // 10
                              "иначе\n"                      // 11
                              "    x := 30\n"                // 12
                              "все;\n"                       // 13
                              "для i от 1 до 2 цикл\n"       // 14
                              "    f(i)\n"                   // 15
                              "повторить;\n"                 // 16
                              "выбор x из\n"                 // 17
                              "    1: x := 1,\n"             // 18
                              "    23:\n"                    // 19
                              "        x := 2\n"             // 20
                              "иначе\n"                      // 21
                              "    x := 3\n"                 // 22
                              "всевыб;\n"                    // 23
                              "печать(x)\n"                  // 24
                              "конец";                       // 25

const char* const kRaisedInAProcedure = "программа\n"                     // 1
                                        "ф32 r := 0;\n"                   // 2
                                        "статсит отказ;\n"                // 3
                                        "процедура g = проц (ф32 n)\n"    // 4
                                        "начало\n"                        // 5
                                        "    если n > 0 то отказ! все;\n" // 6
                                        "    r := 1\n"                    // 7
                                        "конец;\n"                        // 8
                                        "до отказ начало\n"               // 9
                                        "    g(1);\n"                     // 10
                                        "    r := 2\n"                    // 11
                                        "конец;\n"                        // 12
                                        "r := r + 10;\n"                  // 13
                                        "печать(r)\n"                     // 14
                                        "конец";                          // 15

// One pause: its line and the value of the variable in cell 0 then, in UTF-8.
struct CPause {
    int32_t line;
    std::string x;
    bool operator==(const CPause&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CPause& pause) {
    return out << pause.line << ":" << pause.x;
}

class Stepping : public ::testing::TestWithParam<Engine> {
protected:
    void Load(const char* source) {
        CCompileOutcome outcome = support::Compile(source);
        ASSERT_TRUE(outcome.Succeeded()) << support::Describe(outcome);
        machine.SetEngine(GetParam());
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    }
    VMState Go(StepMode mode, int32_t line = -1) {
        machine.Start(mode, line);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (machine.GetState() == VMState::Running &&
               std::chrono::steady_clock::now() < deadline)
            machine.WaitWhileRunning(100ms);
        return machine.GetState();
    }
    CPause Pause() {
        CVirtualMachine::CViewLock lock(machine);
        const int32_t pc = machine.GetPc();
        return {pc < machine.GetCodeCount() ? machine.GetCode()[size_t(pc)].line : -1,
                support::Utf8(machine.GetMemory().At(0).ToString())};
    }
    // Every pause of `mode` from the program's start to its end.
    std::vector<CPause> Pauses(StepMode mode) {
        std::vector<CPause> pauses;
        while (Go(mode) == VMState::Paused && pauses.size() < 100)
            pauses.push_back(Pause());
        return pauses;
    }
    int32_t Line() { return Pause().line; }

    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

// The first pause stands before the first command, which executes nothing yet.
TEST_P(Stepping, StepOverVisitsTheStatementsThatRunInTheirOrder) {
    Load(kBranches);
    const std::vector<CPause> expected = {
        {2, "пусто32"},             // before anything
        {7, "0"},                   // past the procedure's declaration, which is no statement
        {9, "0"},                   // the test of "инес", after the one of "если" failed
        {10, "0"},      {14, "20"}, // not on "иначе" nor "все": the branch is done
        {15, "20"},     {14, "21"}, // the next pass: stepped and tested on the header's line
        {15, "21"},     {14, "23"}, // the last test, which leaves the loop
        {17, "23"},     {20, "23"}, // straight into the alternative that matched
        {24, "2"},
    };
    EXPECT_EQ(Pauses(StepMode::StepOver), expected);
    EXPECT_EQ(terminal.Text(), "2 ");
}

TEST_P(Stepping, StepIntoEntersTheProcedureAtItsStatementAndComesBackToTheCall) {
    Load(kBranches);
    std::vector<int32_t> lines;
    for (const CPause& pause : Pauses(StepMode::StepInto))
        lines.push_back(pause.line);
    // After a return the pause stands in the calling statement, which has yet to finish.
    EXPECT_EQ(lines,
              (std::vector<int32_t>{2, 7, 9, 10, 14, 15, 5, 15, 14, 15, 5, 15, 14, 17, 20, 24}));
    EXPECT_EQ(terminal.Text(), "2 ");
}

TEST_P(Stepping, AProgramThatBeginsWithAProcedureNeverStandsOnItsBegin) {
    Load("программа\n"                  // 1
         "процедура f = проц (ф32 n)\n" // 2
         "начало\n"                     // 3
         "    печать(n)\n"              // 4
         "конец;\n"                     // 5
         "f(1)\n"                       // 6
         "конец");                      // 7
    std::vector<int32_t> over, into;
    for (const CPause& pause : Pauses(StepMode::StepOver))
        over.push_back(pause.line);
    machine.Stop();
    for (const CPause& pause : Pauses(StepMode::StepInto))
        into.push_back(pause.line);
    // The start stands before the jump over the body, which carries the heading's line.
    EXPECT_EQ(over, (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(into, (std::vector<int32_t>{2, 6, 4, 6}));
}

TEST_P(Stepping, ABlockThatDeclaresAProcedureIsEnteredAtItsStatement) {
    Load("программа\n"                                              // 1
         "печать(0);\n"                                             // 2
         "начало\n"                                                 // 3
         "    процедура п = проц (ф32 n) начало печать(n) конец;\n" // 4
         "    п(1)\n"                                               // 5
         "конец\n"                                                  // 6
         "конец");                                                  // 7
    std::vector<int32_t> lines;
    for (const CPause& pause : Pauses(StepMode::StepOver))
        lines.push_back(pause.line);
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(terminal.Text(), "0 1 ");
}

// The body is one line: each step stands on it again, a pass later (not on its second statement),
// also when the step began in the middle of it.
TEST_P(Stepping, ALoopWhoseBodyIsOneLineStopsThereEachPass) {
    Load("программа\n"                  // 1
         "ф32 i := 0;\n"                // 2
         "цикл\n"                       // 3
         "    i := i + 1; i := i + 1\n" // 4
         "повторить\n"                  // 5
         "конец");                      // 6
    for (const StepMode mode : {StepMode::StepOver, StepMode::StepInto}) {
        SCOPED_TRACE(static_cast<int>(mode));
        machine.Stop();
        std::vector<CPause> pauses;
        while (pauses.size() < 4 && Go(mode) == VMState::Paused)
            pauses.push_back(Pause());
        EXPECT_EQ(pauses, (std::vector<CPause>{{2, "пусто32"}, {4, "0"}, {4, "2"}, {4, "4"}}));
        ASSERT_EQ(Go(StepMode::StepCommand), VMState::Paused); // into the statement
        ASSERT_EQ(Go(mode), VMState::Paused);
        EXPECT_EQ(Pause(), (CPause{4, "6"}));
    }
}

TEST_P(Stepping, AChoiceStandsOnlyOnTheBodyThatRuns) {
    Load("программа\n"         // 1
         "ф32 k := 3;\n"       // 2
         "выбор k из\n"        // 3
         "  1:, 2: k := 12,\n" // 4
         "  3: k := 30\n"      // 5
         "иначе\n"             // 6
         "  k := 0\n"          // 7
         "всевыб;\n"           // 8
         "печать(k)\n"         // 9
         "конец");             // 10
    const std::vector<CPause> expected = {{2, "пусто32"}, {3, "3"}, {5, "3"}, {9, "30"}};
    EXPECT_EQ(Pauses(StepMode::StepOver), expected);
}

TEST_P(Stepping, ASituationCaughtInTheSameBlockLeavesForTheStatementAfterIt) {
    Load("программа\n"           // 1
         "ф32 x := 0;\n"         // 2
         "до делнаноль начало\n" // 3
         "    x := 1 / 0;\n"     // 4
         "    x := 5\n"          // 5
         "конец;\n"              // 6
         "печать(x)\n"           // 7
         "конец");               // 8
    std::vector<int32_t> lines;
    for (const CPause& pause : Pauses(StepMode::StepOver))
        lines.push_back(pause.line);
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 3, 4, 7}));
    EXPECT_EQ(terminal.Text(), "0 ");
}

TEST_P(Stepping, StepOutOfAProcedureThatRaisedLandsAfterTheHandler) {
    Load(kRaisedInAProcedure);
    machine.SetBreakpoints({6});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOut), VMState::Paused);
    EXPECT_EQ(Line(), 13); // not on "до отказ начало"
    EXPECT_EQ(Pause().x, "0");
}

TEST_P(Stepping, StepOverACallThatRaisedLandsAfterTheHandler) {
    Load(kRaisedInAProcedure);
    machine.SetBreakpoints({10});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused);
    machine.SetBreakpoints({});
    ASSERT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Line(), 13);
    EXPECT_EQ(Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(Line(), 14);
    EXPECT_EQ(Pause().x, "10");
}

TEST_P(Stepping, ABreakpointOnAConditionalsLineStopsOnceAPass) {
    Load("программа\n"            // 1
         "ф32 i, s := 0;\n"       // 2
         "для i от 1 до 3 цикл\n" // 3
         "    если i = 2 то\n"    // 4
         "        s := s + 10\n"  // 5
         "    иначе\n"            // 6
         "        s := s + 1\n"   // 7
         "    все\n"              // 8
         "повторить;\n"           // 9
         "печать(s)\n"            // 10
         "конец");                // 11
    machine.SetBreakpoints({4});
    std::vector<std::string> passes;
    while (Go(StepMode::Run) == VMState::Paused) {
        EXPECT_EQ(Line(), 4);
        CVirtualMachine::CViewLock lock(machine);
        passes.push_back(machine.GetMemory().At(0).ToString());
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(terminal.Text(), "12 ");
}

// A branch that is done goes on after the conditional: no stop on its "иначе", "все" or on the
// "если" of a conditional nested at its end.
TEST_P(Stepping, ABranchEndsWithoutAStopOnTheConditionalsLines) {
    Load("программа\n"               // 1
         "ф32 i, s := 0;\n"          // 2
         "для i от 1 до 2 цикл\n"    // 3
         "    если i = 1 то\n"       // 4
         "        s := s + 1;\n"     // 5
         "        если s > 0 то\n"   // 6
         "            s := s + 10\n" // 7
         "        все\n"             // 8
         "    иначе\n"               // 9
         "        s := s + 100\n"    // 10
         "    все\n"                 // 11
         "повторить;\n"              // 12
         "печать(s)\n"               // 13
         "конец");                   // 14
    for (const StepMode mode : {StepMode::StepOver, StepMode::StepInto}) {
        SCOPED_TRACE(int(mode));
        machine.Stop();
        std::vector<int32_t> lines;
        for (const CPause& pause : Pauses(mode))
            lines.push_back(pause.line);
        EXPECT_EQ(lines, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 3, 4, 10, 3, 13}));
    }
    EXPECT_EQ(terminal.Text(), "111 111 ");
}

TEST_P(Stepping, ARunTimeErrorNamesTheLineOfItsStatement) {
    const struct {
        const char* source;
        int32_t line;
    } cases[] = {
        // the last statement of a loop's body, "повторить" below it
        {"программа\nф32 i, x;\nдля i от 1 до 3 цикл\n    x := 10 / (i - 2)\nповторить\nконец", 4},
        // the last statement of a branch, "все" below it
        {"программа\nф32 x;\nесли истина то\n    x := x + 1\nвсе\nконец", 4},
        // an element stored on the line before "конец"
        {"программа\nф32 m := лок [2] ф32;\nm[2] := 1\nконец", 3},
        // a call whose arguments end on the line before the next statement
        {"программа\nпечать(1,\n  2)\n;\nпечать(3)\nконец", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        machine.Stop();
        Load(c.source);
        EXPECT_EQ(Go(StepMode::Run), VMState::Error);
        EXPECT_THROW(machine.Poll(), ERunTime);
        CVirtualMachine::CViewLock lock(machine);
        EXPECT_EQ(machine.GetCurrent().line, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Stepping,
                         ::testing::Values(Engine::Native, Engine::Loop, Engine::Step),
                         [](const auto& info) {
                             return info.param == Engine::Native ? "Native"
                                    : info.param == Engine::Loop ? "Loop"
                                                                 : "Step";
                         });
} // namespace
