// The compiler core: the compile sequence, command lines, the nesting limit, the buffer limit,
// the predefined names.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "compiler/CCompiler.h"
#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "vm/CVMArray.h"

namespace {

using support::Compile;
using support::Utf8;

// Each command as "index line text", the text in the compact rendering.
std::vector<std::string> WithLines(const CCompileOutcome& outcome) {
    // The index stands in the text so that a jump such as "6 3 JUMP @15" can be followed by eye to
    // the row that starts with 15.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < outcome.commands.size(); ++i)
        lines.push_back(std::to_string(i) + " " + std::to_string(outcome.commands[i].line) + " " +
                        support::Render(outcome.commands[i]));
    return lines;
}

TEST(CompilerCore, TheSummingProgramCompilesToItsTwentyFiveCommandsWithTheirLines) {
    const CCompileOutcome outcome = Compile("программа\r\n"
                                            "ф32 s := 0, i;\r\n"
                                            "для i от 1 до 3 цикл s := s + i повторить;\r\n"
                                            "печать(s)\r\n"
                                            "конец\r\n");
    ASSERT_TRUE(outcome.Succeeded());
    const std::vector<std::string> expected = {
        "0 2 LOAD 0",
        "1 2 STORE ссылка(0)",
        "2 2 PUSH",
        "3 2 STORE ссылка(1)",
        "4 3 LOAD 1",
        "5 3 STORE ссылка(1)",
        "6 3 JUMP @15",
        "7 3 LOAD ссылка(1)",
        "8 3 LOAD 1",
        "9 3 ADD",
        "10 3 STORE ссылка(1)",
        "11 3 LOAD ссылка(1)",
        "12 3 LOAD 3",
        "13 3 GREATER",
        "14 3 COND @20",
        "15 3 LOAD ссылка(0)",
        "16 3 LOAD ссылка(1)",
        "17 3 ADD",
        "18 3 STORE ссылка(0)",
        "19 3 JUMP @7",
        "20 4 LOAD ссылка(0)",
        "21 4 LOAD 1",
        "22 4 CALL печать",
        "23 4 STORE",
        "24 5 END",
    };
    EXPECT_EQ(WithLines(outcome), expected);
}

// Not the line of the "конец" the compiler looked at to see that the statement had ended.
TEST(CompilerCore, AStoreCarriesTheLineOfItsExpressionsLastToken) {
    const CCompileOutcome outcome = Compile("программа\n"
                                            "ф32 x;\n"
                                            "начало\n"
                                            "печать(x);\n"
                                            "x := 1\n"
                                            "конец\n"
                                            "конец");
    ASSERT_TRUE(outcome.Succeeded());
    const std::vector<std::string> expected = {
        "0 2 PUSH",  "1 2 STORE ссылка(0)", "2 4 LOAD ссылка(0)",  "3 4 LOAD 1", "4 4 CALL печать",
        "5 4 STORE", "6 5 LOAD 1",          "7 5 STORE ссылка(0)", "8 7 END",
    };
    EXPECT_EQ(WithLines(outcome), expected);
}

// The pair pins the exact depth: a change in how much of the compiler's stack one parenthesis
// takes moves the limit and fails one half or the other.
TEST(CompilerCore, SixNestedParenthesesCompileAndSevenOverflowTheCompilerStack) {
    EXPECT_TRUE(Compile("программа ф32 x; x := ((((((1)))))) конец").Succeeded());
    const CCompileOutcome seven = Compile("программа ф32 x; x := (((((((1))))))) конец");
    ASSERT_FALSE(seven.Succeeded());
    EXPECT_EQ(Utf8(seven.message), "Переполнение стека компилятора");
}

// Word pieces must bring their own trailing space, or the copies would run together into one name.
std::string Repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The depth of 5000 is far past the compiler's own limit, so the error has to come from that limit
// before the nesting gets anywhere near it. The run of minus signs is the exception: it ends in a
// syntax error and not in an overflow.
TEST(CompilerCore, DeepNestingOfAnyRuleEndsInACompileErrorNotACrash) {
    const struct {
        std::string source;
        const char* message;
    } cases[] = {
        {"x := " + Repeated("(", 5000), "Переполнение стека компилятора"},
        {"x := " + Repeated("не ", 5000) + "1", "Переполнение стека компилятора"},
        {"x := " + Repeated("m[", 5000), "Переполнение стека компилятора"},
        {"x := " + Repeated("лок [", 5000), "Переполнение стека компилятора"},
        {Repeated("начало ", 5000), "Переполнение стека компилятора"},
        {Repeated("если 1 то ", 5000), "Переполнение стека компилятора"},
        {"x := " + Repeated("-", 5000), "Ожидалось первичное"},
    };
    for (const auto& c : cases) {
        // A trace of the first 40 bytes is enough to tell the rows apart without printing
        // thousands of repeats.
        SCOPED_TRACE(c.source.substr(0, 40));
        // Both x and m are declared because the rows use them.
        const CCompileOutcome outcome = Compile("программа ф32 x, m; " + c.source);
        ASSERT_FALSE(outcome.Succeeded());
        EXPECT_EQ(Utf8(outcome.message), c.message);
    }
}

// "ф32 x;" takes two commands, each "x := 1;" two more and the closing печатькс() with End four.
std::string ProgramOfAssignments(int assignments) {
    std::string source = "программа\nф32 x;\n";
    for (int i = 0; i < assignments; ++i)
        source += "x := 1;\n";
    // No semicolon follows печатькс(), so its result is dropped once "конец" has been read. That
    // puts the last Store and End on the final line, which is the number of assignments plus 4.
    return source + "печатькс()\nконец";
}

TEST(CompilerCore, AProgramOf4096CommandsCompilesAndOneMoreIsTooLong) {
    // 2 for the declaration, 2 * 2045 = 4090 for the assignments and 4 for the ending make 4096.
    const CCompileOutcome full = Compile(ProgramOfAssignments(2045));
    ASSERT_TRUE(full.Succeeded());
    EXPECT_EQ(full.commands.size(), 4096u);
    EXPECT_EQ(full.commands.back().opcode, Opcode::End);

    // The 4097th is the Store that drops печатькс's result, emitted with "конец" current.
    const CCompileOutcome tooLong = Compile(ProgramOfAssignments(2046));
    ASSERT_FALSE(tooLong.Succeeded());
    EXPECT_EQ(Utf8(tooLong.message), "Слишком длинная программа");
    EXPECT_EQ(tooLong.line, 2050);
    EXPECT_EQ(tooLong.column, 6);
    // A failed compile hands out none of the commands emitted before the error.
    EXPECT_TRUE(tooLong.commands.empty());
}

TEST(CompilerCore, PredefinedNamesAreTheSystemFunctionsInTableOrderAndDivisionByZero) {
    std::string source = "программа\n";
    for (const CSystemFunction* function : SystemFunctions())
        source += "печать(имя " + Utf8(function->name) + ");\n";
    source += "печать(имя делнаноль)\nконец";
    const CCompileOutcome outcome = Compile(source);
    ASSERT_TRUE(outcome.Succeeded());
    const auto functions = SystemFunctions();
    ASSERT_EQ(outcome.commands.size(), 4 * (functions.size() + 1) + 1);
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const CValue& pushed = outcome.commands[4 * i].operand;
        ASSERT_EQ(pushed.GetType(), ValueType::SystemFunction);
        EXPECT_TRUE(pushed.SystemFunction() == functions[i]) << Utf8(functions[i]->name);
    }
    const CValue& situation = outcome.commands[4 * functions.size()].operand;
    EXPECT_EQ(situation.GetType(), ValueType::Situation);
    EXPECT_EQ(situation.Number(), 0);
    EXPECT_TRUE(outcome.commands[2].operand.SystemFunction() == &SysPrint);
}

TEST(CompilerCore, TheCompileSequenceCanBeRunByHand) {
    CScanner scanner(support::Cp("программа печатькс() конец"));
    CCompiler compiler(scanner);
    // The first token is read and the predefined names are registered before CompileSource runs;
    // without the second step печатькс would be an unknown name.
    scanner.NextToken();
    compiler.RegisterPredefined();
    compiler.CompileSource();
    EXPECT_EQ(compiler.GetCommandCount(), 4);
    // The parentheses around the expected list keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(support::Render(compiler.GetCommands()),
              (std::vector<std::string>{"LOAD 0", "CALL печатькс", "STORE", "END"}));
}

TEST(CompilerCore, AFailedCompileLeavesNoArrayAlive) {
    // The counter is shared by all arrays of the process, so the test compares with its value
    // before the compile and not with zero.
    const int64_t before = CVMArray::ElementsAlive();
    const CCompileOutcome outcome =
        Compile("программа ф32 x; x := стр1 \"абвгд\"; x := стр8 \"abc\"; x := ) конец");
    ASSERT_FALSE(outcome.Succeeded());
    // The outcome is still in scope here, so a failed one must not hold the two string constants
    // that stand before the stray parenthesis.
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(CompilerCore, ArrayConstantsLiveAsLongAsTheCommandsThatLoadThem) {
    const int64_t before = CVMArray::ElementsAlive();
    {
        // The inner block ends the outcome's life before the last check; its commands own the
        // array. The string "abc" under стр8 makes one element per character, hence 3.
        const CCompileOutcome outcome = Compile("программа печатьмс(стр8 \"abc\") конец");
        ASSERT_TRUE(outcome.Succeeded());
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 3);
        const CVMArray* array = outcome.commands[0].operand.AsArray();
        EXPECT_EQ(array->GetElementCount(), 3);
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(CompilerCore, AnArrayConstantBeyondTheCapIsACompileError) {
    // Each character gives eight 1-bit elements of 16 bytes: elements that alone fill the cap
    // leave no room for the array itself.
    const std::string text(static_cast<std::size_t>(CVMArrayHeap::kDefaultCap / 16 / 8), 'a');
    const CCompileOutcome outcome =
        CompileText(support::Cp("программа печатьмс(стр1 \"") + text + "\") конец");
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_EQ(Utf8(outcome.message), "Недостаточно памяти");
    EXPECT_EQ(outcome.column, static_cast<int32_t>(25 + text.size() + 2));
}

// The source mixes a procedure, a loop, a choice, situation handlers and conditions, so that jumps
// of many origins are checked at once.
TEST(CompilerCore, EveryJumpTargetOfACompiledProgramLiesInsideIt) {
    const CCompileOutcome outcome =
        Compile("программа ф32 k, x; статсит с;\n"
                "процедура f = проц (ф32 n) начало если n > 0 то f(n - 1) все конец;\n"
                "для k от 0 до 5 цикл\n"
                "  выбор k из 1: x := 1, 2:, 3: x := 2 иначе x := 0 всевыб;\n"
                "  до с, делнаноль начало если k = 4 то с! инес k = 5 то x := 1 / 0 иначе f(k) все "
                "конец\n"
                "повторить\n"
                "конец");
    ASSERT_TRUE(outcome.Succeeded());
    const auto count = static_cast<int32_t>(outcome.commands.size());
    for (const CVMCommand& command : outcome.commands) {
        const ValueType tag = command.operand.GetType();
        // Just these two kinds hold a command index; the number of another operand, such as a
        // memory cell, has nothing to do with the program's length. An index equal to the count
        // would already be past the final End.
        if (tag == ValueType::Label || tag == ValueType::Function) {
            EXPECT_GE(command.operand.Number(), 0);
            EXPECT_LT(command.operand.Number(), count);
        }
    }
}

} // namespace
