// The plain sentence a run-time error's report begins with: (program, sentence) on the three
// engines, with the index, the array's name and its bounds, the situation's number and name,
// the function called; and one sentence for every message of the table.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "CompilerTestSupport.h"
#include "support/CScriptedTerminal.h"
#include "sysfuncs/RunTimeSentence.h"
#include "vm/RunTimeMessages.h"

using namespace std::chrono_literals;

namespace {
using Engine = CVirtualMachine::Engine;

struct CSentenceCase {
    const char* program; // UTF-8, without "программа" and "конец", which stand on lines 1 and last
    const char* sentence;
};

// 257 variables: the last one's cell lies beyond the machine's memory.
std::string BeyondTheMemory() {
    std::string program = "ф32 v0";
    for (int i = 1; i <= 256; ++i)
        program += ", v" + std::to_string(i);
    return program + ";\nv256 := 1";
}

const CSentenceCase kCases[] = {
    {"ф32 x := 0;\nx := 1 / x", "Деление на ноль в строке 3."},
    {"ф32 x;\nx := 5 остат 0", "Деление на ноль в строке 3."},
    {"печать(логарифм(0.0))", "Логарифм нуля или отрицательного числа в строке 2."},
    {"статсит отказ, беда;\nбеда!", "Ситуация 101 (беда) не поймана в строке 3."},
    {"делнаноль!", "Ситуация 0 (делнаноль) не поймана в строке 2."},
    {"статсит отказ;\nпроцедура п = проц (ф32 n) начало\n  отказ!\nконец;\nп(1)",
     "Ситуация 100 (отказ) не поймана в строке 4."},
    {"ф32 м := лок [10] ф32, i := 11;\nм[i] := 1",
     "Индекс 11 вне границ массива м [0 : 9] в строке 3."},
    {"ф32 м := лок [10] ф32;\nпечать(м[-1])", "Индекс -1 вне границ массива м [0 : 9] в строке 3."},
    {"ф32 м := лок вект [2 : 3] ф32;\nм[1, 3] := 0",
     "Индекс 3 вне границ массива м по измерению 2 [0 : 2] в строке 3."},
    {"ф32 п := стр8 \"\";\nпечать(п[0])", "Индекс 0 вне границ пустого массива п в строке 3."},
    // a parameter is named as the routine's own; a block's variable hides the program's
    {"процедура р = проц (ф32 a)\nначало\n  a[5] := 0\nконец;\nр(лок [2] ф32)",
     "Индекс 5 вне границ массива a [0 : 1] в строке 4."},
    {"ф32 м := лок [3] ф32;\nначало ф32 м := лок [4] ф32;\n  м[4] := 1\nконец",
     "Индекс 4 вне границ массива м [0 : 3] в строке 4."},
    {"ф32 м := лок [3] ф32;\nм[1, 1] := 0",
     "В строке 3 массиву м дано индексов: 2, а измерений у него: 1."},
    {"ф32 x;\nесли x то x := 1 все",
     "Операция в строке 3 не применима к такому значению: например, условие или «не» от "
     "вещественного числа или от переменной, которой ещё ничего не присвоено."},
    {"ф32 x;\nx := x + 1", "Операция в строке 3 соединяет значения разных типов: например, целое "
                           "и вещественное или число и переменную, которой ещё ничего не "
                           "присвоено."},
    {"ф32 м := лок [3] ф32;\nм[1.5] := 0",
     "В строке 3 нужно целое число, а значение другого типа."},
    {"ф32 x := 1;\nпечать(x[0])",
     "В строке 3 индексы, «длина» или «печатьмс» применены не к массиву."},
    {"печать(лок [0] ф32)", "Размер массива в строке 2 меньше 1."},
    {"печать(лок вект [65536 : 65536] ф32)",
     "Массивам не хватило памяти в строке 2: все массивы программы вместе могут занимать не "
     "больше 1 ГиБ."},
    // the count is checked at the routine's entry, which carries its heading's line
    {"процедура ф = функция (ф32 x) (x);\nпечать(ф(1, 2))",
     "Процедуру или функцию, описанную в строке 2, вызвали не с тем числом аргументов, с каким "
     "она описана."},
    {"процедура р = проц (ф32 n) начало\n  р(n)\nконец;\nр(1)",
     "Стек машины переполнен в строке 3: обычно это слишком глубокая или бесконечная рекурсия."},
    {"печать(1, 2)", "Функции «печать» в строке 2 нужен ровно один аргумент."},
    {"печать(ввод(1))", "Функция «ввод» в строке 2 вызывается без аргументов, с пустыми скобками."},
    {"печать(случ(1))", "Функция «случ» в строке 2 не принимает аргументов."},
    {"печать(арктангенс2(1.0))", "Функции «арктангенс2» в строке 2 нужны ровно два аргумента."},
    {"печатьмс(лок вект [2 : 2] ф32)", "Функции «печатьмс» в строке 2 нужен одномерный массив."},
    {"печать(котангенс(0.0))", "Котангенс в строке 2 не определён для такого аргумента."},
    {"печать(арксинус(2.0))", "Арксинус в строке 2 определён только для чисел от -1 до 1."},
    {"печать(арккосинус(2.0))", "Арккосинус в строке 2 определён только для чисел от -1 до 1."},
    {"печать(синус(лок [1] ф32))", "Аргумент функции «синус» в строке 2 — не число."},
    {"ф32 x := 1.5;\nпечать(x.[1])", "Битовое поле в строке 3 берётся не у целого числа."},
    {"печать(целокр 1e20)",
     "Число в строке 2 не помещается в целое (от -2147483648 до 2147483647)."},
};

class RunTimeSentences : public ::testing::TestWithParam<Engine> {
protected:
    // The sentence of the error that ends `program`, or what went otherwise.
    std::string SentenceOf(const std::string& program) {
        CCompileOutcome outcome = support::Compile("программа\n" + program + "\nконец");
        if (!outcome.Succeeded())
            return "compile error: " + support::Describe(outcome);
        machine.Stop();
        machine.SetEngine(GetParam());
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
        machine.Start(StepMode::Run, -1);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (machine.GetState() == VMState::Running &&
               std::chrono::steady_clock::now() < deadline)
            machine.WaitWhileRunning(100ms);
        try {
            machine.Poll();
        } catch (const ERunTime& error) {
            CVirtualMachine::CViewLock lock(machine);
            return support::Utf8(RunTimeSentence(FailureOf(machine, error)));
        }
        return "no error";
    }

    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

TEST_P(RunTimeSentences, OfEachProgram) {
    for (const CSentenceCase& c : kCases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(SentenceOf(c.program), c.sentence);
    }
    EXPECT_EQ(SentenceOf(BeyondTheMemory()),
              "Переменной в строке 2 не хватило ячейки: у машины их 256 на всю программу.");
}

TEST_P(RunTimeSentences, OfAnInputThatEnded) {
    terminal.Fail(msg::kInputExhausted);
    EXPECT_EQ(SentenceOf("ф32 x;\nx := ввод()"),
              "Программа ждёт ввода в строке 3, а входные данные кончились.");
}

INSTANTIATE_TEST_SUITE_P(Engines, RunTimeSentences,
                         ::testing::Values(Engine::Native, Engine::Loop, Engine::Step),
                         [](const auto& info) {
                             return info.param == Engine::Native ? "Native"
                                    : info.param == Engine::Loop ? "Loop"
                                                                 : "Step";
                         });

// Every message, also those no compiled program reaches, has a sentence of its own that names
// the line where it has one.
TEST(RunTimeSentence, EveryMessageHasOne) {
    std::set<std::string> sentences;
    for (const msg::CMessageFacts& facts : msg::kMessageFacts) {
        SCOPED_TRACE(support::Utf8(facts.text));
        CRunTimeFailure failure;
        failure.message = facts.text;
        failure.command = CVMCommand(Opcode::Load, CValue(), 7);
        const std::string sentence = support::Utf8(RunTimeSentence(failure));
        EXPECT_NE(sentence, support::Utf8(facts.text));
        EXPECT_TRUE(sentence.ends_with("."));
        if (std::string(facts.sentence).find('@') != std::string::npos) {
            EXPECT_NE(sentence.find(" 7"), std::string::npos) << sentence;
        }
        EXPECT_EQ(sentence.find('@'), std::string::npos);
        EXPECT_EQ(sentence.find('$'), std::string::npos);
        EXPECT_TRUE(sentences.insert(sentence).second) << "said of another message too";
    }
}

TEST(RunTimeSentence, TheBoxPutsItAboveTheReport) {
    CRunTimeFailure failure;
    failure.message = msg::kUncaughtSituation;
    failure.detail = {CRunTimeDetail::Kind::Situation, 0, 0, 0, 0};
    failure.command = CVMCommand(Opcode::Div, CValue(), 5);
    EXPECT_EQ(support::Utf8(RunTimeErrorText(failure)),
              "Деление на ноль в строке 5.\n\nСтрока: 5\nКоманда: DIV\nАргумент: пусто32\n"
              "Ошибка: Непойманное исключение");
}

// The cap in the largest unit that says it exactly, as a check's smaller cap may be.
TEST(RunTimeSentence, OfTheMemoryNamesTheCap) {
    const struct {
        int32_t kib;
        const char* amount;
    } cases[] = {{1 << 20, "1 ГиБ"},   {3 << 20, "3 ГиБ"},   {1536 << 10, "1536 МиБ"},
                 {16 << 10, "16 МиБ"}, {1024, "1 МиБ"},      {1536, "1536 КиБ"},
                 {1, "1 КиБ"},         {1 << 30, "1024 ГиБ"}};
    for (const auto& c : cases) {
        CRunTimeFailure failure;
        failure.message = msg::kNotEnoughMemory;
        failure.detail = {CRunTimeDetail::Kind::Memory, c.kib, 0, 0, 0};
        failure.command = CVMCommand(Opcode::Call, CValue(), 4);
        EXPECT_EQ(support::Utf8(RunTimeSentence(failure)),
                  std::string("Массивам не хватило памяти в строке 4: все массивы программы "
                              "вместе могут занимать не больше ") +
                      c.amount + ".");
    }
}

TEST(RunTimeSentence, WithoutALineItIsTheMessage) {
    CRunTimeFailure failure;
    failure.message = msg::kOutsideProgram;
    EXPECT_EQ(support::Utf8(RunTimeSentence(failure)), "Выход за пределы программы.");
}

} // namespace
