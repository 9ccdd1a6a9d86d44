// What a compile error's box says beside the message: the place and the token at which the rule
// gave up, the name a message is about, the place where a ";" or a keyword expected after a
// statement that ended on an earlier line probably belongs (where the caret goes), and a
// sentence about a construct the grammar could not take.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "compiler/GrammarMessages.h"

namespace {
using support::Utf8;

struct CErrorCase {
    std::string source; // UTF-8
    const char* message;
    int32_t line; // where the scanner stopped, 1-based
    int32_t column;
    std::string token; // quoted in the box; "" at the end of the text
    const char* name;  // the identifier of a message about a name
    int32_t caretLine; // where the caret goes
    int32_t caretColumn;
    const char* note; // the sentence about the missing mark, the name or the construct; "" none
};

// The issue a student meets most: a ";" forgotten after a procedure's "конец".
const char* const kForgottenSemicolon = "программа\n"                     // 1
                                        "ф32 x;\n"                        // 2
                                        "% Печатает своё число.\n"        // 3
                                        "процедура п = проц (ф32 n)\n"    // 4
                                        "начало\n"                        // 5
                                        "    x := n;\n"                   // 6
                                        "    печать(x);\n"                // 7
                                        "    печатькс()\n"                // 8
                                        "    % всё\n"                     // 9
                                        "конец\n"                         // 10
                                        "\n"                              // 11
                                        "    печатьмс(стр8 \"готово\")\n" // 12
                                        "конец";                          // 13

const CErrorCase kCases[] = {
    {kForgottenSemicolon, "Ожидалась точка с запятой", 12, 13, "печатьмс", "", 10, 6,
     "Вероятно, в строке 10 после «конец» пропущена точка с запятой."},
    // between two statements the body ends, and its closing keyword is asked for
    {"программа\nф32 x;\nx := 1\nx := 2\nконец", "Ожидалось ключевое слово \"конец\"", 4, 2, "x",
     "", 3, 7, "Вероятно, в строке 3 после «1» пропущена точка с запятой."},
    {"программа\nф32 x;\nесли x > 0 то x := 1\n  x := 2 все\nконец",
     "Ожидалось ключевое слово \"все\"", 4, 4, "x", "", 3, 21,
     "Вероятно, в строке 3 после «1» пропущена точка с запятой."},
    {"программа\nф32 x;\nесли x > 0\n  x := 1\nвсе\nконец", "Ожидалось ключевое слово \"то\"", 4, 4,
     "x", "", 3, 11, "Вероятно, в строке 3 после «0» пропущено ключевое слово «то»."},
    {"программа\nф32 x;\nесли x > 0 то x := 1\nконец", "Ожидалось ключевое слово \"все\"", 4, 6,
     "конец", "", 3, 21, "Вероятно, в строке 3 после «1» пропущено ключевое слово «все»."},
    {"программа\nф32 i;\nдля i от 1 до 3 цикл печать(i)\nконец",
     "Ожидалось ключевое слово \"повторить\"", 4, 6, "конец", "", 3, 31,
     "Вероятно, в строке 3 после «)» пропущено ключевое слово «повторить»."},
    {"программа\nф32 i;\nдля i от 1 до 3\n  печать(i)\nповторить\nконец",
     "Ожидалось ключевое слово \"цикл\"", 4, 9, "печать", "", 3, 16,
     "Вероятно, в строке 3 после «3» пропущено ключевое слово «цикл»."},
    {"программа\nф32 x;\nx := 1\n", "Ожидалось ключевое слово \"конец\"", 4, 1, "", "", 3, 7,
     "Вероятно, в строке 3 после «1» пропущено ключевое слово «конец»."},
    // on one line the caret stays where the compiler stopped
    {"программа ф32 x; x := 1 x := 2 конец", "Ожидалось ключевое слово \"конец\"", 1, 26, "x", "",
     1, 26, ""},
    {"x := 1", "Ожидалось ключевое слово \"программа\" или \"начало\"", 1, 2, "x", "", 1, 2, ""},
    // names
    {"программа\nпечать(сумма)\nконец", "Неизвестный идентификатор", 2, 13, "сумма", "сумма", 2, 13,
     "Имя «сумма» не описано или не видно в этом месте."},
    {"программа\nпечатб(1)\nконец", "неизвестный идентификатор", 2, 7, "печатб", "печатб", 2, 7,
     "Имя «печатб» не описано или не видно в этом месте."},
    {"программа\nф32 x, x;\nконец", "Идентификатор уже используется", 2, 9, "x", "x", 2, 9,
     "Имя «x» уже описано в этой области."},
    {"программа\nф32 x;\nx(1)\nконец", "идентификатор не является функцией", 3, 2, "x", "x", 3, 2,
     "«x» — не процедура и не функция: вызвать это нельзя."},
    {"программа\nф32 x;\nна x\nконец", "Идентификатор не является меткой", 3, 5, "x", "x", 3, 5,
     "«x» — не метка: перейти можно только к метке."},
    {"программа\nф32 x;\nx!\nконец", "Ожидалось исключительная ситуация", 3, 2, "x", "x", 3, 2,
     "«x» — не ситуация: возбудить можно только ситуацию."},
    {"программа\nф32 x;\nдо x начало x := 1 конец\nконец", "Ожидалось исключение", 3, 5, "x", "x",
     3, 5, "«x» — не ситуация: оператор «до» перечисляет ситуации."},
    // constructs the grammar does not take
    {"программа\nфункция куб(ф32 x) = x * x * x;\nпечать(куб(2))\nконец", "Ожидался оператор", 2, 8,
     "функция", "", 2, 8,
     "Процедуры и функции описывают в начале тела словом «процедура»: процедура куб = функция "
     "(ф32 x) (x * x * x);"},
    {"программа\nф32 x;\nx := 1;\nконец", "Ожидался оператор", 4, 6, "конец", "", 4, 6,
     "Перед «конец» точка с запятой не ставится: она разделяет операторы, а не завершает их."},
    {"программа\nф32 x;\nесли x то все\nконец", "Ожидался оператор", 3, 14, "все", "", 3, 14,
     "Перед «все» нужен хотя бы один оператор: тело не бывает пустым."},
    {"программа\nпечать(1);\nф32 x;\nx := 1\nконец", "Ожидался оператор", 3, 4, "ф32", "", 3, 4,
     "Описания ставят в начале тела, до первого оператора."},
    {"программа\nф32 x;\nx = 1\nконец", "Ожидалась присваивание", 3, 4, "=", "", 3, 4,
     "Присваивание пишут «:=», а «=» — это сравнение."},
    {"программа\nф32 до;\nконец", "Ожидался идентификатор", 2, 7, "до", "", 2, 7,
     "«до» — ключевое слово, именем оно быть не может."},
    {"программа\nф32 a b;\nконец", "Ожидалась точка с запятой", 2, 8, "b", "", 2, 8,
     "Имена в описании разделяют запятой: ф32 a, b;"},
    {"программа\nпечать(+1)\nконец", "Ожидалось первичное", 2, 9, "+", "", 2, 9,
     "Унарного плюса в языке нет: пишите значение без него."},
    {"программа печать(1) конец конец", "Недопустимый элемент", 1, 32, "конец", "", 1, 32,
     "После последнего «конец» программы могут стоять только комментарии; частая причина — "
     "лишний «конец»."},
    // the scanner's refusals: the character, not a token
    {"программа\nпечать(1 ?)\nконец", "Синтаксическая ошибка", 2, 10, "?", "", 2, 10,
     "Такого символа в языке нет; в тексте программы он может стоять только в комментарии или в "
     "кавычках."},
    {"программа\nф32 ёж;\nконец", "Синтаксическая ошибка", 2, 5, "ё", "", 2, 5,
     "Буквы «ё» в именах и словах языка нет: пишите «е»."},
    {"программа\nпечать(1.)\nконец", "Синтаксическая ошибка", 2, 9, ".", "", 2, 9,
     "Число записано неверно: после точки нужна цифра, после «e» — цифра или знак."},
    {"программа\nпечать(4\"1G\")\nконец", "Синтаксическая ошибка", 2, 11, "G", "", 2, 11,
     "Поэлементное представление: цифра формата 1, 3, 4 или 8, затем в кавычках только цифры "
     "этого формата."},
    {"программа\nпечать(\"абв)\n", "Синтаксическая ошибка", 3, 1, "", "", 3, 1,
     "Не закрыта двойная кавычка."},
    {std::string("программа\nпечать(1") + '\0' + ")\nконец", "Синтаксическая ошибка", 2, 9,
     std::string(1, '\0'), "", 2, 9, "В тексте нулевой байт: файл, вероятно, повреждён."},
};

// The note the case names: of the mark, the name or the construct, whichever the box has.
std::string NoteOf(const CCompileErrorDetails& details) {
    for (const std::string* note : {&details.markNote, &details.nameNote, &details.hint})
        if (!note->empty())
            return Utf8(*note);
    return "";
}

TEST(CompileErrorDetails, OfEachError) {
    for (const CErrorCase& c : kCases) {
        SCOPED_TRACE(c.source);
        const CCompileOutcome outcome = support::Compile(c.source);
        ASSERT_FALSE(outcome.Succeeded());
        EXPECT_EQ(Utf8(outcome.message), c.message);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_EQ(outcome.column, c.column);
        EXPECT_EQ(Utf8(outcome.details.token), c.token);
        EXPECT_EQ(Utf8(outcome.details.name), c.name);
        EXPECT_EQ(outcome.CaretLine(), c.caretLine);
        EXPECT_EQ(outcome.CaretColumn(), c.caretColumn);
        EXPECT_EQ(NoteOf(outcome.details), c.note);
    }
}

TEST(CompileErrorDetails, TheBoxShowsTheMessageFirstThenWhatItKnows) {
    const CCompileOutcome outcome = support::Compile(kForgottenSemicolon);
    EXPECT_EQ(Utf8(CompileErrorText(outcome)),
              "Ожидалась точка с запятой\n"
              "Строка 12, столбец 13: компилятор остановился на «печатьмс».\n"
              "Вероятно, в строке 10 после «конец» пропущена точка с запятой.");
    const CCompileOutcome unknown = support::Compile("программа\nпечать(сумма)\nконец");
    EXPECT_EQ(Utf8(CompileErrorText(unknown)),
              "Неизвестный идентификатор\n"
              "Строка 2, столбец 13: компилятор остановился на «сумма».\n"
              "Имя «сумма» не описано или не видно в этом месте.");
    const CCompileOutcome atTheEnd = support::Compile("программа\nф32 x;\nx := 1\n");
    EXPECT_EQ(Utf8(CompileErrorText(atTheEnd)),
              "Ожидалось ключевое слово \"конец\"\n"
              "Компилятор дошёл до конца текста.\n"
              "Вероятно, в строке 3 после «1» пропущено ключевое слово «конец».");
}

// Every error the diagnostics reach has its place; a success has no details at all.
TEST(CompileErrorDetails, EveryErrorHasAPlaceAndASuccessNone) {
    for (const CErrorCase& c : kCases)
        EXPECT_FALSE(support::Compile(c.source).details.place.empty()) << c.source;
    const CCompileOutcome fine = support::Compile("программа печать(1) конец");
    ASSERT_TRUE(fine.Succeeded());
    EXPECT_TRUE(fine.details.place.empty());
    EXPECT_EQ(fine.details.markLine, 0);
}

} // namespace
