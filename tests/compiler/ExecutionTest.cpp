// Compiled programs run on the machine: what they print, and that statements leave the stack as
// they found it.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

namespace {

// The results are copied out as text, so they outlive the machine and terminal that Run creates.
struct CRun {
    std::string error;  // the run-time error that ended the program, UTF-8; empty after End
    std::string output; // the terminal's text, UTF-8
    std::vector<std::string> stack;
};

CRun Run(std::string_view utf8Source) {
    const CCompileOutcome outcome = support::Compile(utf8Source);
    // This has to be EXPECT: gtest's ASSERT macros return without a value, which a function
    // returning CRun does not allow.
    EXPECT_TRUE(outcome.Succeeded()) << support::Describe(outcome);
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode(outcome.commands);
    CRun run;
    // The output and the stack are read only after this call, when the program has ended or
    // failed.
    run.error = support::Utf8(assembly::RunDirect(machine));
    run.output = support::Utf8(terminal.Text());
    for (const std::string& cell : assembly::StackTexts(machine))
        run.stack.push_back(support::Utf8(cell));
    return run;
}

// The expected output ends in a space because each printed value is followed by one.
struct CCase {
    const char* source;
    const char* output;
};

// Every case must end without an error and with an empty stack, so each program below also checks
// that its statements drop their temporaries, whatever it prints.
void ExpectRuns(const std::vector<CCase>& cases) {
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.source);
        const CRun run = Run(c.source);
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.output, c.output);
        EXPECT_TRUE(run.stack.empty()) << "left on the stack: " << run.stack.size();
    }
}

TEST(Execution, TheSummingProgramPrintsSix) {
    ExpectRuns({{"программа\n"
                 "ф32 s := 0, i;\n"
                 "для i от 1 до 3 цикл s := s + i повторить;\n"
                 "печать(s)\n"
                 "конец",
                 "6 "}});
}

// The limit is tested after the counter has moved, so the body runs at least once: from 5 to 1
// prints 5 and leaves 6. For the same reason a finished loop leaves its counter one past the
// limit. Leaving by a situation skips that move, and i stays 3.
TEST(Execution, CountingLoops) {
    ExpectRuns({
        {"программа ф32 i; для i от 1 до 3 цикл печать(i) повторить; печать(i) конец", "1 2 3 4 "},
        {"программа ф32 i; для i от 5 до 1 цикл печать(i) повторить; печать(i) конец", "5 6 "},
        {"программа ф32 i; для i вниздо 0 цикл печать(i) повторить; печать(i) конец", "0 -1 "},
        // Without a limit only a situation (or a jump back) leaves the loop.
        {"программа ф32 i; статсит стоп; "
         "до стоп начало для i от 1 цикл если i = 3 то стоп! все повторить конец; печать(i) конец",
         "3 "},
    });
}

// The empty alternative for 1 shares the action of 2, so k = 0 to 4 prints 0, 1, 1, 3, 0. A
// selector left behind by any path would show up as a cell on the final stack.
TEST(Execution, ChoiceRunsTheFirstMatchingAlternativeAndDropsTheSelector) {
    ExpectRuns({
        {"программа ф32 k; для k от 0 до 4 цикл "
         "выбор k из 1:, 2: печать(1), 3: печать(3) иначе печать(0) всевыб повторить конец",
         "0 1 1 3 0 "},
    });
}

// The four values of k take each branch once, the last one reaching the final alternative because
// no condition holds.
TEST(Execution, ConditionalBranches) {
    ExpectRuns({
        {"программа ф32 k; для k от 1 до 4 цикл "
         "если k = 1 то печать(10) инес k = 2 то печать(20) инес k = 3 то печать(30) "
         "иначе печать(40) все повторить конец",
         "10 20 30 40 "},
    });
}

// In the first program the division raises before the assignment, so the print inside the block is
// skipped as well. In the second nothing is raised, and the block runs through into the statement
// after it.
TEST(Execution, AHandlerSkipsTheRestOfItsBlock) {
    ExpectRuns({
        {"программа ф32 x; до делнаноль начало x := 1 / 0; печать(x) конец; печать(7) конец", "7 "},
        {"программа до делнаноль начало печать(1) конец; печать(2) конец", "1 2 "},
    });
}

// In the first program n = 0, 1 and 2 each raise a different listed situation, so only -n is
// printed. With n = 3 the block completes and prints 3 before -3. Repeating this in a loop would
// pile up any handler record that one of the paths failed to remove.
TEST(Execution, AHandlerOfSeveralSituationsLeavesTheStackCleanOnEveryPath) {
    ExpectRuns({
        {"программа статсит с1, с2; ф32 n, x;\n"
         "для n от 0 до 3 цикл\n"
         "  до делнаноль, с1, с2 начало\n"
         "    если n = 0 то x := 1 / 0 инес n = 1 то с1! инес n = 2 то с2! все;\n"
         "    печать(n)\n"
         "  конец;\n"
         "  печать(-n)\n"
         "повторить конец",
         "0 -1 -2 3 -3 "},
        // Raised in a routine, caught outside it; the frame is restored.
        {"программа статсит с1, с2, с3;\n"
         "процедура бросить = проц (ф32 k) начало если k = 1 то с1! инес k = 2 то с2! иначе с3! "
         "все конец;\n"
         "ф32 n;\n"
         "для n от 1 до 3 цикл до с1, с2, с3 начало бросить(n) конец; печать(n) повторить конец",
         "1 2 3 "},
        // An inner handler's records go when an outer one catches.
        {"программа статсит внутр, внеш;\n"
         "до внеш, делнаноль начало до внутр, делнаноль начало внеш! конец; печать(1) конец;\n"
         "печать(2) конец",
         "2 "},
        // The same situation listed twice: the innermost record catches.
        {"программа статсит с; до с, с начало с! конец; печать(1) конец", "1 "},
    });
}

// The remainder takes the sign of the left operand, so 7 остат -3 is 1. It ranks with
// multiplication and groups from the left: 2 + (7 остат 4) * 2 = 2 + 3 * 2 = 8. An argument passed
// with имя arrives as a reference to the cell, and printing it shows the reference, not the value
// of x.
TEST(Execution, RemainderAndByNameArguments) {
    ExpectRuns({
        {"программа печать(7 остат 3); печать(-7 остат 3); печать(7 остат -3) конец", "1 -1 1 "},
        {"программа печать(2 + 7 остат 4 * 2) конец", "8 "},
        {"программа ф32 x; процедура f = функция (ф32 p) (p); печать(f(имя x)) конец",
         "ссылка(0) "},
    });
}

// In fact, the innermost call sets r to 1 and the returns multiply it by 2, 3, 4 and 5. In f(2)
// the deepest call stores 0 in the shared cell of y before any print, hence three zeros. The
// length of a 2 by 3 array is its element count, 6. As 240 is 15 * 16, the four bits from bit 4 up
// give 15, and bit 4 alone gives 1.
TEST(Execution, RoutinesAndArrays) {
    ExpectRuns({
        {"программа процедура f = функция (ф32 a, b) (a * b); печать(f(6, 7)) конец", "42 "},
        {"программа ф32 r; процедура fact = проц (ф32 n) начало "
         "если n > 1 то fact(n - 1); r := r * n иначе r := 1 все конец; fact(5); печать(r) конец",
         "120 "},
        // Locals are one cell for all activations.
        {"программа процедура f = проц (ф32 n) начало ф32 y := n; если n > 0 то f(n - 1) все; "
         "печать(y) конец; f(2) конец",
         "0 0 0 "},
        {"программа ф32 m; m := лок вект [2 : 3] ф32; m[1, 2] := 5; печать(m[1, 2]); "
         "печать(длина m) конец",
         "5 6 "},
        {"программа печатьмс(стр8 \"абв\") конец", "абв "},
        {"программа ф32 x; x := 240; печать(x.[4 : 4]); печать(x.[4]) конец", "15 1 "},
        {"программа печать(естьцел 5); печать(естьвещ 5); печать(естьпусто пусто32) конец",
         "1 0 1 "},
    });
}

} // namespace
