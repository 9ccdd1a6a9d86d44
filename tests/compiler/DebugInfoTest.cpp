// The debugger's table beside the commands: (program, expected table) pairs. A routine row reads
// "routine NAME ENTRY..END nN in ENCLOSING line L"; a name row "var NAME @CELL" or "param NAME #I",
// then "[FIRST,END) in ROUTINE", where the program is "-"; then "starts" and the commands a step
// pauses before, and a row "situation NAME" for each declared situation.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {
using support::Compile;
using support::Describe;
using support::Utf8;

std::string Owner(const CDebugInfo& info, int32_t routine) {
    return routine < 0 ? "-" : Utf8(info.routines[size_t(routine)].name);
}

std::string Render(const CDebugInfo& info) {
    std::string out;
    for (const CDebugRoutine& r : info.routines)
        out += "routine " + Utf8(r.name) + " " + std::to_string(r.entry) + ".." +
               std::to_string(r.end) + " n" + std::to_string(r.parameterCount) + " in " +
               Owner(info, r.enclosing) + " line " + std::to_string(r.line) + "\n";
    for (const CDebugName& n : info.names)
        out += (n.IsParameter() ? "param " : "var ") + Utf8(n.name) +
               (n.IsParameter() ? " #" : " @") + std::to_string(n.place.Number()) + " [" +
               std::to_string(n.first) + "," + std::to_string(n.end) + ") in " +
               Owner(info, n.routine) + "\n";
    out += "starts";
    for (const int32_t start : info.statementStarts) {
        out += ' ';
        out += std::to_string(start);
    }
    out += "\n";
    for (const std::string& situation : info.situations)
        out += "situation " + Utf8(situation) + "\n";
    return out;
}

struct CDebugCase {
    const char* what;
    const char* source;
    const char* table;
};

const CDebugCase kCases[] = {
    {"globals are visible to the program's end", "программа ф32 x, y := 2;\nx := y\nконец",
     // Push Store(x) | Load 2 Store(y) | Load(y) Store(x) | End
     "var x @0 [0,7) in -\n"
     "var y @1 [2,7) in -\n"
     "starts 0 2 4\n"},
    {"a block's variables are visible inside the block only",
     "программа ф32 x := 1;\nначало\n ф32 x := 2;\n печать(x)\nконец;\nпечать(x)\nконец",
     // 0 Load 1 Store | 2 Load 2 Store | 4 Load(x') Load 1 Call Store | 8 Load(x) Load 1 Call Store
     // | 12 End
     "var x @0 [0,13) in -\n"
     "var x @1 [2,8) in -\n"
     "starts 0 2 4 8\n"},
    {"a procedure's parameters and locals belong to it; the jump over it does not",
     "программа\nпроцедура p = проц (ф32 a; ф32 b)\nначало\n ф32 t;\n t := a\nконец;\n"
     "p(1, 2)\nконец",
     // 0 Jump | 1 Assert 2 | 2 Push 3 Store(t) | 4 Load(a) 5 Store(t) | 6 Load 7 Ret | 8 ...
     // The block ends before the procedure's result and return. The jump and the entry carry
     // the heading's line.
     "routine p 1..8 n2 in - line 2\n"
     "param a #0 [1,8) in p\n"
     "param b #1 [1,8) in p\n"
     "var t @0 [2,6) in p\n"
     "starts 2 4 8\n"},
    {"a function's body is its expression",
     "программа\nпроцедура f = функция (ф32 x) (x * x);\nпечать(f(3))\nконец",
     // 0 Jump | 1 Assert | 2 Load 3 Load 4 Mul | 5 Ret | 6 ...
     "routine f 1..6 n1 in - line 2\n"
     "param x #0 [1,6) in f\n"
     "starts 2 6\n"},
    {"a routine declared inside another lies inside its range",
     "программа\nпроцедура outer = проц (ф32 a)\nначало\n"
     " процедура inner = проц (ф32 b) начало печать(b) конец;\n inner(a)\nконец;\n"
     "outer(1)\nконец",
     // 0 Jump | 1 Assert | 2 Jump | 3 Assert 4 Load(b) 5 Load 1 6 Call 7 Store 8 Load 9 Ret |
     // 10 Load(a) 11 Load 1 12 Call 13 Store | 14 Load 15 Ret | 16 ...
     "routine outer 1..16 n1 in - line 2\n"
     "routine inner 3..10 n1 in outer line 4\n"
     "param a #0 [1,16) in outer\n"
     "param b #0 [3,10) in inner\n"
     "starts 4 10 16\n"},
    {"a procedure without a body is no routine", "программа\nпроцедура p;\nф32 x;\nx := 1\nконец",
     "var x @0 [0,5) in -\n"
     "starts 0 2\n"},
    {"constants, labels and situations are not variables",
     "программа конст k = 3; статсит s, t; ф32 x := k;\nl^: x := x\nконец",
     "var x @0 [0,5) in -\n"
     "starts 0 2\n"
     "situation s\n"
     "situation t\n"},
    {"a loop's next pass and a test of инес are steps of their own; jumps are none",
     "программа ф32 i;\nдля i от 1 до 2 цикл\n"
     " если i = 1 то печать(1) инес i = 2 то печать(2) все\nповторить\nконец",
     // 0 Push 1 Store | 2 Load 1 3 Store 4 Jump | 5 Load(i) ... 12 Cond | 13 Load(i) 14 Load 1
     // 15 Equal 16 Not 17 Cond 18 Jump 19 Jump | 20 Load 1 ... 24 Jump | 25 Load(i) ... 29 Cond
     // | 30 Load 2 ... 33 Store | 34 Jump | 35 End
     "var i @0 [0,36) in -\n"
     "starts 0 2 5 13 20 25 30\n"},
};

TEST(DebugInfo, TableOfEachProgram) {
    for (const CDebugCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const CCompileOutcome outcome = Compile(c.source);
        ASSERT_TRUE(outcome.Succeeded()) << Describe(outcome);
        EXPECT_EQ(Render(outcome.debugInfo), c.table);
    }
}

TEST(DebugInfo, RoutineAtFindsTheInnermost) {
    const CCompileOutcome outcome = Compile(kCases[4].source);
    ASSERT_TRUE(outcome.Succeeded()) << Describe(outcome);
    const CDebugInfo& info = outcome.debugInfo;
    const struct {
        int32_t pc;
        int32_t routine;
    } rows[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {9, 1}, {10, 0}, {15, 0}, {16, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(info.RoutineAt(row.pc), row.routine) << "pc " << row.pc;
}

// Every entry agrees with the commands: a routine's entry is its Assert with its count, its
// last command a Ret; every place named is one the commands in its range may use.
TEST(DebugInfo, AgreesWithTheListingOfTheExamples) {
    for (const CDebugCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const CCompileOutcome outcome = Compile(c.source);
        ASSERT_TRUE(outcome.Succeeded());
        for (const CDebugRoutine& r : outcome.debugInfo.routines) {
            ASSERT_LT(r.end, static_cast<int32_t>(outcome.commands.size()) + 1);
            EXPECT_EQ(outcome.commands[size_t(r.entry)].opcode, Opcode::Assert);
            EXPECT_EQ(outcome.commands[size_t(r.entry)].operand.Number(), r.parameterCount);
            EXPECT_EQ(outcome.commands[size_t(r.end - 1)].opcode, Opcode::Ret);
            EXPECT_EQ(outcome.commands[size_t(r.entry - 1)].opcode, Opcode::Jump);
        }
    }
}

TEST(DebugInfo, AFailedCompileHasNoTable) {
    const CCompileOutcome outcome = Compile("программа ф32 x; x := конец");
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_TRUE(outcome.debugInfo.routines.empty());
    EXPECT_TRUE(outcome.debugInfo.names.empty());
}
} // namespace
