// Whole programs: the frame, declarations, cell and situation numbering, scopes.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {

// Each case is a whole program.
void ExpectPrograms(const std::vector<support::CCase>& cases) {
    support::ExpectCommands(cases, support::Commands);
}

TEST(Declarations, ProgramFrame) {
    ExpectPrograms({
        {"программа печать(1) конец", {"LOAD 1", "LOAD 1", "CALL печать", "STORE", "END"}},
        {"начало печать(1) конец", {"LOAD 1", "LOAD 1", "CALL печать", "STORE", "END"}},
        {"программа печать(1) конец % и ничего больше\n%* совсем %*\n",
         {"LOAD 1", "LOAD 1", "CALL печать", "STORE", "END"}},
    });
}

TEST(Declarations, VariablesAreCellsNumberedOverTheWholeProgram) {
    ExpectPrograms({
        {"программа ф32 a, b := 5; печать(a) конец",
         {"PUSH", "STORE ссылка(0)", "LOAD 5", "STORE ссылка(1)", "LOAD ссылка(0)", "LOAD 1",
          "CALL печать", "STORE", "END"}},
        // Bound before its initialiser, which therefore reads the new cell.
        {"программа ф32 a := a; a := 1 конец",
         {"LOAD ссылка(0)", "STORE ссылка(0)", "LOAD 1", "STORE ссылка(0)", "END"}},
        {"программа ф32 a; начало ф32 b; b := 1 конец; начало ф32 c; c := 2 конец конец",
         {"PUSH", "STORE ссылка(0)", "PUSH", "STORE ссылка(1)", "LOAD 1", "STORE ссылка(1)", "PUSH",
          "STORE ссылка(2)", "LOAD 2", "STORE ссылка(2)", "END"}},
    });
}

TEST(Declarations, ConstantsLabelsAndSituations) {
    ExpectPrograms({
        {"программа конст к = 5, р = 2.5; печать(к + р) конец",
         {"LOAD 5", "LOAD 2.500000", "ADD", "LOAD 1", "CALL печать", "STORE", "END"}},
        {"программа метка м, н; м^: на м конец", {"JUMP @0", "END"}},
        {"программа статсит а, б; начало статсит в; в! конец; б!; а! конец",
         {"THROW ситуация(102)", "THROW ситуация(101)", "THROW ситуация(100)", "END"}},
        {"программа начало м^: печать(1) конец; начало м^: печать(2) конец конец",
         {"LOAD 1", "LOAD 1", "CALL печать", "STORE", "LOAD 2", "LOAD 1", "CALL печать", "STORE",
          "END"}},
    });
}

TEST(Declarations, ScopesAndLookup) {
    ExpectPrograms({
        // Declared again inside a block, the name hides the system function there.
        {"программа начало ф32 синус; синус := 1 конец конец",
         {"PUSH", "STORE ссылка(0)", "LOAD 1", "STORE ссылка(0)", "END"}},
        // An inner block sees the global x before the x of the block around it; that block sees
        // its own.
        {"программа ф32 x; начало ф32 x; начало x := 1 конец; x := 2 конец конец",
         {"PUSH", "STORE ссылка(0)", "PUSH", "STORE ссылка(1)", "LOAD 1", "STORE ссылка(0)",
          "LOAD 2", "STORE ссылка(1)", "END"}},
        // A routine reaches global variables.
        {"программа ф32 g; процедура f = функция (ф32 n) (g + n); печать(f(1)) конец",
         {"PUSH", "STORE ссылка(0)", "JUMP @8", "ASSERT 1", "LOAD ссылка(0)", "LOAD параметр(0)",
          "ADD", "RET 1", "LOAD 1", "LOAD 1", "CALL функция@3", "LOAD 1", "CALL печать", "STORE",
          "END"}},
        // Parameters are numbered over all groups.
        {"программа процедура f = функция (ф32 a; ф32 b, c) (c); печать(f(1, 2, 3)) конец",
         {"JUMP @4", "ASSERT 3", "LOAD параметр(2)", "RET 3", "LOAD 1", "LOAD 2", "LOAD 3",
          "LOAD 3", "CALL функция@1", "LOAD 1", "CALL печать", "STORE", "END"}},
    });
}

TEST(Declarations, DeclarationInTheBranchesOfOneConditionalShareItsScope) {
    const CCompileOutcome outcome =
        support::Compile("программа если 1 то ф32 y; y := 1 иначе ф32 y; y := 2 все конец");
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_EQ(support::Utf8(outcome.message), "Идентификатор уже используется");
}

} // namespace
