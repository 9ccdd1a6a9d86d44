// The command sequences of statements, with jump targets as indices from the statement's first
// command ("@n"). Each source follows the declaration of a, b, c, d, i, j, k, m, s, x.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {

using support::ExpectCommands;

// Pins the commands of whole statements, mainly how jumps tie their parts together. Targets are
// counted from 0 at the statement's first command, and a target equal to the number of commands
// means the place just after the statement. Several statements use the same pattern: a jump near
// the start holds the exit, and finished branches or caught situations go back to it instead of
// straight to the end.
TEST(Statements, AssignmentsCallsAndRaising) {
    // For an element the indices and their count go first, then the value, then the array, so
    // STORE ARR finds the array on top and the value under it.
    ExpectCommands({
        {"x := 1", {"LOAD 1", "STORE x"}},
        {"m[i] := 0", {"LOAD i", "LOAD 1", "LOAD 0", "LOAD m", "STORE ARR"}},
        {"m[i, j] := a + 1",
         {"LOAD i", "LOAD j", "LOAD 2", "LOAD a", "LOAD 1", "ADD", "LOAD m", "STORE ARR"}},
        {"печать(x)", {"LOAD x", "LOAD 1", "CALL печать", "STORE"}},
        {"печатькс()", {"LOAD 0", "CALL печатькс", "STORE"}},
        {"делнаноль!", {"THROW ситуация(0)"}},
        {"статсит ош; ош!", {"THROW ситуация(100)"}},
        // A name that is no variable compiles; the machine drops the value.
        {"конст к = 1; к := 2", {"LOAD 2", "STORE 1"}},
    });
}

TEST(Statements, BlocksAndJumps) {
    // A block adds no commands of its own. Its variable y gets number 10, after the ten variables
    // declared before it. A label is the index of the next command: after x := 1, which takes two
    // commands, it is @2.
    ExpectCommands({
        {"начало x := 1 конец", {"LOAD 1", "STORE x"}},
        {"начало ф32 y := 2; x := y конец",
         {"LOAD 2", "STORE ссылка(10)", "LOAD ссылка(10)", "STORE x"}},
        {"м^: x := 1; на м", {"LOAD 1", "STORE x", "JUMP @0"}},
        {"x := 1; м^: x := 2; на м", {"LOAD 1", "STORE x", "LOAD 2", "STORE x", "JUMP @2"}},
    });
}

TEST(Statements, Conditional) {
    // COND jumps when the value is true, so the condition is negated to skip the branch. Otherwise
    // JUMP @5 passes over command 4, the common exit, and enters the branch. Finished branches
    // jump back to @4, so only that command needs the end of the statement; the last branch simply
    // runs into it.
    ExpectCommands({
        {"если a то x := 1 все",
         {"LOAD a", "NOT", "COND @7", "JUMP @5", "JUMP @7", "LOAD 1", "STORE x"}},
        {"если a то x := 1 иначе x := 2 все",
         {"LOAD a", "NOT", "COND @8", "JUMP @5", "JUMP @10", "LOAD 1", "STORE x", "JUMP @4",
          "LOAD 2", "STORE x"}},
        {"если a то x := 1 инес b то x := 2 все",
         {"LOAD a", "NOT", "COND @8", "JUMP @5", "JUMP @13", "LOAD 1", "STORE x", "JUMP @4",
          "LOAD b", "NOT", "COND @13", "LOAD 2", "STORE x"}},
        {"если a то x := 1 инес b то x := 2 иначе x := 3 все",
         {"LOAD a", "NOT", "COND @8", "JUMP @5", "JUMP @16", "LOAD 1", "STORE x", "JUMP @4",
          "LOAD b", "NOT", "COND @14", "LOAD 2", "STORE x", "JUMP @4", "LOAD 3", "STORE x"}},
    });
}

TEST(Statements, Loops) {
    // The step and the test stand before the body, and the first pass jumps over both, so the body
    // runs once before the limit is tested. From 1 to 3 it runs with 1, 2 and 3; then i becomes 4
    // and COND leaves to @16. Without a limit there is no test at all, and a missing start counts
    // as 0.
    ExpectCommands({
        {"для i от 1 до 3 цикл s := s + i повторить",
         {"LOAD 1", "STORE i", "JUMP @11", "LOAD i", "LOAD 1", "ADD", "STORE i", "LOAD i", "LOAD 3",
          "GREATER", "COND @16", "LOAD s", "LOAD i", "ADD", "STORE s", "JUMP @3"}},
        {"для i вниздо 0 цикл x := i повторить",
         {"LOAD 0", "STORE i", "JUMP @11", "LOAD i", "LOAD 1", "SUB", "STORE i", "LOAD i", "LOAD 0",
          "LESS", "COND @14", "LOAD i", "STORE x", "JUMP @3"}},
        {"для i от a цикл x := i повторить",
         {"LOAD a", "STORE i", "JUMP @7", "LOAD i", "LOAD 1", "ADD", "STORE i", "LOAD i", "STORE x",
          "JUMP @3"}},
        {"для i цикл x := i повторить",
         {"LOAD 0", "STORE i", "JUMP @7", "LOAD i", "LOAD 1", "ADD", "STORE i", "LOAD i", "STORE x",
          "JUMP @3"}},
        {"цикл x := 1 повторить", {"LOAD 1", "STORE x", "JUMP @0"}},
    });
}

TEST(Statements, Choice) {
    // The value stays on the stack while DOUBLE makes a copy for each comparison, and the entered
    // branch drops it with a plain STORE. With k = 2 the second COND goes to @5, on to @15, and
    // after x := 1 through @2 to the end at @33. With k = 9 both groups fail and the last one
    // jumps to @30.
    ExpectCommands({
        {"выбор k из 1:, 2: x := 1, 3: x := 3 иначе x := 0 всевыб",
         {"LOAD k",   "JUMP @3", "JUMP @33", "JUMP @4",  "JUMP @6",  "JUMP @15", "DOUBLE",
          "LOAD 1",   "EQUAL",   "COND @5",  "DOUBLE",   "LOAD 2",   "EQUAL",    "COND @5",
          "JUMP @19", "STORE",   "LOAD 1",   "STORE x",  "JUMP @2",  "JUMP @21", "JUMP @26",
          "DOUBLE",   "LOAD 3",  "EQUAL",    "COND @20", "JUMP @30", "STORE",    "LOAD 3",
          "STORE x",  "JUMP @2", "STORE",    "LOAD 0",   "STORE x"}},
    });
}

TEST(Statements, HandlerWithOneSituationSkipsItsBlockThroughTheJumpAfterTheFirst) {
    // A division by zero enters at @1, which jumps to @13, past the STOP HANDLE that only the
    // normal end needs.
    ExpectCommands({
        {"до делнаноль начало x := 1 / 0; печать(x) конец",
         {"JUMP @2", "JUMP @13", "LOAD ситуация(0)", "HANDLE @1", "LOAD 1", "LOAD 0", "DIV",
          "STORE x", "LOAD x", "LOAD 1", "CALL печать", "STORE", "STOP HANDLE 0"}},
    });
}

// In the first row с1 has k = 1 and enters at @12, passing one STOP HANDLE, while с2 has k = 2 and
// enters at @11, passing two.
TEST(Statements, HandlerWithSeveralSituationsRemovesEveryRecord) {
    // The normal end passes one StopHandle per record; catching the k-th listed (from 0) enters
    // the run k commands before its end, removing the k records pushed before its own.
    ExpectCommands({
        {"статсит с1, с2; до делнаноль, с1, с2 начало x := 1 конец",
         {"JUMP @2", "JUMP @13", "LOAD ситуация(0)", "HANDLE @1", "LOAD ситуация(100)",
          "HANDLE @12", "LOAD ситуация(101)", "HANDLE @11", "LOAD 1", "STORE x", "STOP HANDLE 0",
          "STOP HANDLE 0", "STOP HANDLE 0"}},
        {"статсит с1; до с1, делнаноль начало x := 1 конец",
         {"JUMP @2", "JUMP @10", "LOAD ситуация(100)", "HANDLE @1", "LOAD ситуация(0)", "HANDLE @9",
          "LOAD 1", "STORE x", "STOP HANDLE 0", "STOP HANDLE 0"}},
    });
}

TEST(Statements, RoutinesAndTheirCalls) {
    // A body is compiled in place, so a JUMP leads around it and calls enter at @1. ASSERT and RET
    // carry the number of parameters. A проц loads an empty value before RET, so its call leaves a
    // result for STORE to drop, just as a функция does.
    ExpectCommands({
        {"процедура f = функция (ф32 x) (x * x); печать(f(2))",
         {"JUMP @6", "ASSERT 1", "LOAD параметр(0)", "LOAD параметр(0)", "MUL", "RET 1", "LOAD 2",
          "LOAD 1", "CALL функция@1", "LOAD 1", "CALL печать", "STORE"}},
        {"процедура п = проц (ф32 а; ф32 б, в) начало печать(в) конец; п(1, 2, 3)",
         {"JUMP @8", "ASSERT 3", "LOAD параметр(2)", "LOAD 1", "CALL печать", "STORE", "LOAD",
          "RET 3", "LOAD 1", "LOAD 2", "LOAD 3", "LOAD 3", "CALL функция@1", "STORE"}},
        // A global routine sees its own name and calls itself.
        {"процедура f = функция (ф32 n) (f(n)); x := 1",
         {"JUMP @6", "ASSERT 1", "LOAD параметр(0)", "LOAD 1", "CALL функция@1", "RET 1", "LOAD 1",
          "STORE x"}},
        // Declared without a body: no function, loading it gives the empty value.
        {"процедура п; x := п", {"LOAD", "STORE x"}},
        // A routine's own locals are fixed cells like every variable.
        {"процедура f = проц (ф32 n) начало ф32 y := n; x := y конец; f(1)",
         {"JUMP @8", "ASSERT 1", "LOAD параметр(0)", "STORE ссылка(10)", "LOAD ссылка(10)",
          "STORE x", "LOAD", "RET 1", "LOAD 1", "LOAD 1", "CALL функция@1", "STORE"}},
    });
}

} // namespace
