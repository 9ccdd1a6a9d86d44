// The command sequences of expressions: precedence, unary operators, primaries, calls, indexed
// elements, bit fields and array creation. Each source is one statement after the declaration of
// the variables a, b, c, d, i, j, k, m, s, x.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {

using support::ExpectCommands;

// Pins the commands that expressions compile to, without running them. A row pairs a source with
// its full expected list, and ExpectCommands takes a test's rows together. The lists are postfix
// code for a stack: operands are pushed from left to right, the operator or call then works on
// what lies on top, and STORE takes the result. Precedence and grouping therefore show only in the
// order of the commands.
TEST(Expressions, BinaryLevelsAndPrecedence) {
    // Equal levels group from the left: for a = 10, b = 4, c = 3 the first SUB leaves 6 and the
    // second 3, where grouping from the right would give 9. In a = b экв c = d all three operators
    // print EQUAL, so only their places show that экв binds looser than =.
    ExpectCommands({
        {"x := a + b * c", {"LOAD a", "LOAD b", "LOAD c", "MUL", "ADD", "STORE x"}},
        {"x := a - b - c", {"LOAD a", "LOAD b", "SUB", "LOAD c", "SUB", "STORE x"}},
        {"x := (a + b) * c", {"LOAD a", "LOAD b", "ADD", "LOAD c", "MUL", "STORE x"}},
        {"x := a +: b -: c *: d /: 2",
         {"LOAD a", "LOAD b", "ADD", "LOAD c", "LOAD d", "MUL", "LOAD 2", "DIV", "SUB", "STORE x"}},
        {"x := a / b", {"LOAD a", "LOAD b", "DIV", "STORE x"}},
        {"x := a < b < c", {"LOAD a", "LOAD b", "LESS", "LOAD c", "LESS", "STORE x"}},
        {"x := a > b", {"LOAD a", "LOAD b", "GREATER", "STORE x"}},
        {"x := a >= b = c <= d <> a",
         {"LOAD a", "LOAD b", "GE", "LOAD c", "EQUAL", "LOAD d", "LE", "LOAD a", "NE", "STORE x"}},
        {"x := a = b экв c = d",
         {"LOAD a", "LOAD b", "EQUAL", "LOAD c", "LOAD d", "EQUAL", "EQUAL", "STORE x"}},
        {"x := истина и ложь", {"LOAD 1", "LOAD 0", "AND", "STORE x"}},
        {"x := a или b и c", {"LOAD a", "LOAD b", "LOAD c", "AND", "OR", "STORE x"}},
        {"x := a или b экв c и d",
         {"LOAD a", "LOAD b", "OR", "LOAD c", "LOAD d", "AND", "EQUAL", "STORE x"}},
        {"x := a + b < c * d и a",
         {"LOAD a", "LOAD b", "ADD", "LOAD c", "LOAD d", "MUL", "LESS", "LOAD a", "AND",
          "STORE x"}},
    });
}

TEST(Expressions, RemainderCallsItsHandlerAfterTheRightOperand) {
    // остат shares the level of multiplication: 7 * 5 остат 4 takes the product 35 first and
    // leaves 3, while grouping from the right would give 7. No argument count is pushed for this
    // handler.
    ExpectCommands({
        {"x := a остат b", {"LOAD a", "LOAD b", "CALL SysRemainder", "STORE x"}},
        {"x := a * b остат c",
         {"LOAD a", "LOAD b", "MUL", "LOAD c", "CALL SysRemainder", "STORE x"}},
        {"x := a + b остат c",
         {"LOAD a", "LOAD b", "LOAD c", "CALL SysRemainder", "ADD", "STORE x"}},
    });
}

TEST(Expressions, UnaryOperators) {
    // Prefixes bind tighter than the binary operators here, so естьцел a + 1 adds 1 to the answer
    // of the test, not to a. Stacked prefixes come out from the inside: не -a gives NEG, then NOT.
    ExpectCommands({
        {"x := -a * b", {"LOAD a", "NEG", "LOAD b", "MUL", "STORE x"}},
        {"x := -(a + b)", {"LOAD a", "LOAD b", "ADD", "NEG", "STORE x"}},
        {"x := не не a", {"LOAD a", "NOT", "NOT", "STORE x"}},
        {"x := знак a", {"LOAD a", "NOT", "STORE x"}},
        {"x := не -a", {"LOAD a", "NEG", "NOT", "STORE x"}},
        {"x := не a и b", {"LOAD a", "NOT", "LOAD b", "AND", "STORE x"}},
        {"x := длина m", {"LOAD m", "CALL SysLength", "STORE x"}},
        {"x := длина m + 1", {"LOAD m", "CALL SysLength", "LOAD 1", "ADD", "STORE x"}},
        {"x := целокр a", {"LOAD a", "CALL SysRoundToInteger", "STORE x"}},
        {"x := целобр a", {"LOAD a", "CALL SysTruncToInteger", "STORE x"}},
        {"x := вещокр a", {"LOAD a", "CALL SysToReal", "STORE x"}},
        {"x := вещобр a", {"LOAD a", "CALL SysToReal", "STORE x"}},
        {"x := целокр длина m", {"LOAD m", "CALL SysLength", "CALL SysRoundToInteger", "STORE x"}},
        {"x := естьцел 5", {"LOAD 5", "TYPE", "LOAD тип(3)", "EQUAL", "STORE x"}},
        {"x := естьвещ a", {"LOAD a", "TYPE", "LOAD тип(1)", "EQUAL", "STORE x"}},
        {"x := естьпусто a", {"LOAD a", "TYPE", "LOAD тип(4)", "EQUAL", "STORE x"}},
        {"x := естьцел a + 1",
         {"LOAD a", "TYPE", "LOAD тип(3)", "EQUAL", "LOAD 1", "ADD", "STORE x"}},
    });
}

TEST(Expressions, Constants) {
    // Integers keep their low 32 bits: 4294967297 is 2^32 + 1 and becomes 1, and 2147483648 is
    // 2^31 and turns negative. Reals outside the range of a double become inf or zero instead of
    // an error, and an exponent with a sign but no digits counts as zero.
    ExpectCommands({
        {"x := 7", {"LOAD 7", "STORE x"}},
        {"x := 1.5", {"LOAD 1.500000", "STORE x"}},
        {"x := 1.5E-3", {"LOAD 0.001500", "STORE x"}},
        {"x := 1e5", {"LOAD 100000.000000", "STORE x"}},
        {"x := 2e+", {"LOAD 2.000000", "STORE x"}},
        {"x := 4294967297", {"LOAD 1", "STORE x"}},
        {"x := 2147483648", {"LOAD -2147483648", "STORE x"}},
        {"x := 1e400", {"LOAD inf", "STORE x"}},
        {"x := 1e-400", {"LOAD 0.000000", "STORE x"}},
        {"x := истина", {"LOAD 1", "STORE x"}},
        {"x := ложь", {"LOAD 0", "STORE x"}},
        {"x := пусто32", {"LOAD", "STORE x"}},
        {"x := пусто64", {"LOAD пусто64", "STORE x"}},
        {"x := \"AB\"", {"LOAD 0000000000004142", "STORE x"}},
        {"x := 4\"1F\"", {"LOAD 000000000000001F", "STORE x"}},
        {"x := 1\"101\"", {"LOAD 0000000000000005", "STORE x"}},
        {"x := синус", {"LOAD синус", "STORE x"}},
        {"x := делнаноль", {"LOAD ситуация(0)", "STORE x"}},
        {"x := стр8 \"абв\"", {"LOAD массив", "STORE x"}},
    });
}

TEST(Expressions, IndexedElementsAndBitFields) {
    // The indices come first, then their count, then the array, so in m[m[i]] the inner LOAD ARR
    // leaves its result exactly where the outer index belongs. A bit field without a second number
    // gets 1 for it, so x.[3] pushes 3 and 1.
    ExpectCommands({
        {"x := m[i, j]", {"LOAD i", "LOAD j", "LOAD 2", "LOAD m", "LOAD ARR", "STORE x"}},
        {"x := m[i + 1]", {"LOAD i", "LOAD 1", "ADD", "LOAD 1", "LOAD m", "LOAD ARR", "STORE x"}},
        {"x := m[m[i]]",
         {"LOAD i", "LOAD 1", "LOAD m", "LOAD ARR", "LOAD 1", "LOAD m", "LOAD ARR", "STORE x"}},
        {"x := x.[3]", {"LOAD x", "LOAD 3", "LOAD 1", "CALL SysBitField", "STORE x"}},
        {"x := x.[3:4]", {"LOAD x", "LOAD 3", "LOAD 4", "CALL SysBitField", "STORE x"}},
        {"x := a.[i + 1 : 2] + 1",
         {"LOAD a", "LOAD i", "LOAD 1", "ADD", "LOAD 2", "CALL SysBitField", "LOAD 1", "ADD",
          "STORE x"}},
    });
}

TEST(Expressions, Calls) {
    // The argument count is pushed last, even when it is 0. A call used as a statement ends in a
    // STORE without a target, which takes the unused result off the stack.
    ExpectCommands({
        {"x := случ()", {"LOAD 0", "CALL случ", "STORE x"}},
        {"x := арктангенс2(1, 2)", {"LOAD 1", "LOAD 2", "LOAD 2", "CALL арктангенс2", "STORE x"}},
        {"x := синус(a + 1)", {"LOAD a", "LOAD 1", "ADD", "LOAD 1", "CALL синус", "STORE x"}},
        {"x := синус(косинус(a))",
         {"LOAD a", "LOAD 1", "CALL косинус", "LOAD 1", "CALL синус", "STORE x"}},
        {"печать(x)", {"LOAD x", "LOAD 1", "CALL печать", "STORE"}},
        // By name: the symbol value itself, pushed unchanged.
        {"печать(имя x)", {"PUSH x", "LOAD 1", "CALL печать", "STORE"}},
        {"печать(имя синус, a)", {"PUSH синус", "LOAD a", "LOAD 2", "CALL печать", "STORE"}},
        {"м^: печать(имя м)", {"PUSH @0", "LOAD 1", "CALL печать", "STORE"}},
    });
}

TEST(Expressions, ArrayCreation) {
    // The bounds and their count are all that reaches the handler in these lists: [3 : 4] pushes
    // 3, 4 and the count 2. Changing лок, вект or the element type adds no command.
    ExpectCommands({
        {"x := лок [10] ф32", {"LOAD 10", "LOAD 1", "CALL SysNewArray", "STORE x"}},
        {"x := глоб [a + 1] ф64",
         {"LOAD a", "LOAD 1", "ADD", "LOAD 1", "CALL SysNewArray", "STORE x"}},
        {"x := лок вект [3 : 4] ф64",
         {"LOAD 3", "LOAD 4", "LOAD 2", "CALL SysNewArray", "STORE x"}},
        {"x := глоб вект [a] ф128", {"LOAD a", "LOAD 1", "CALL SysNewArray", "STORE x"}},
    });
}

} // namespace
