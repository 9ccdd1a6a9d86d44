// The judges' default validator: tokens, white space, case, numbers within a tolerance, and the
// first difference with its place.
#include <gtest/gtest.h>

#include "document/AnswerCheck.h"
#include "text/Cp1251.h"

namespace {

CValidatorOptions Flags(std::vector<std::string> words) {
    CValidatorOptions options;
    EXPECT_FALSE(ApplyValidatorFlags(words, options).has_value());
    return options;
}

struct CCase {
    const char* output;
    const char* answer;
    std::vector<std::string> flags;
    std::optional<DifferenceKind> difference; // none: accepted
};

const CCase kCases[] = {
    // печать leaves a space after every value; line ends and runs of white space do not count
    {"5 \n", "5\n", {}, {}},
    {"5", "5\n", {}, {}},
    {"", "", {}, {}},
    {" \n\n", "", {}, {}},
    {"5 6 \n", "5\n6\n", {}, {}},
    {"\t5\f\v\r\n6", "5 6", {}, {}},
    {"6 \n", "5\n", {}, DifferenceKind::Token},
    {"5 \n", "5 6\n", {}, DifferenceKind::Missing},
    {"", "5\n", {}, DifferenceKind::Missing},
    {"5 6 \n", "5\n", {}, DifferenceKind::Extra},
    // Latin letters in either case, as the layout's default; other letters exactly
    {"YES \n", "yes\n", {}, {}},
    {"YES \n", "yes\n", {"case_sensitive"}, DifferenceKind::Token},
    {"ДА \n", "да\n", {}, DifferenceKind::Token},
    {"да \n", "да\n", {"case_sensitive"}, {}},
    // numbers: exact without a tolerance, any form within one
    {"2.750000 \n", "2.75\n", {}, DifferenceKind::Token},
    {"2.750000 \n", "2.75\n", {"float_tolerance", "1e-6"}, {}},
    {"2.750100 \n", "2.75\n", {"float_absolute_tolerance", "1e-6"}, DifferenceKind::Token},
    {"2.750100 \n", "2.75\n", {"float_absolute_tolerance", "1e-3"}, {}},
    {"1000001 \n", "1000000\n", {"float_relative_tolerance", "1e-6"}, {}},
    {"1000001 \n", "1000000\n", {"float_absolute_tolerance", "1e-6"}, DifferenceKind::Token},
    {"3.14000000e-2", "0.0314", {"float_tolerance", "1e-9"}, {}},
    {"5", "5.0000001", {"float_tolerance", "1e-6"}, {}},
    {"abc", "1.5", {"float_tolerance", "1"}, DifferenceKind::Token},
    {"nan", "1.5", {"float_tolerance", "1"}, DifferenceKind::Token},
    {"word", "word", {"float_tolerance", "1"}, {}},
    {"-0.000000 \n", "0\n", {"float_tolerance", "1e-9"}, {}},
    // white space counts only when the package says so
    {"5 \n", "5\n", {"space_change_sensitive"}, DifferenceKind::Spacing},
    {"5\n", "5\n", {"space_change_sensitive"}, {}},
    {"5\r\n", "5\n", {"space_change_sensitive"}, DifferenceKind::Spacing},
    {"5  6\n", "5 6\n", {"space_change_sensitive"}, DifferenceKind::Spacing},
};

TEST(AnswerCheck, ComparesAsTheDefaultValidator) {
    for (const CCase& c : kCases) {
        SCOPED_TRACE(std::string("output [") + c.output + "] answer [" + c.answer + "]");
        const auto difference = CompareAnswer(c.output, c.answer, Flags(c.flags));
        EXPECT_EQ(difference.has_value(), c.difference.has_value());
        if (difference && c.difference) {
            EXPECT_EQ(difference->kind, *c.difference);
        }
    }
}

TEST(AnswerCheck, TheFirstDifferenceHasItsTokensAndPlaces) {
    const auto difference = CompareAnswer("1 2 \n3 x \n", "1 2\n3 4\n", {});
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(*difference,
              (CAnswerDifference{DifferenceKind::Token, "4", "x", {2, 3, 6}, {2, 3, 7}}));
    // Columns count characters, not bytes.
    const auto cyrillic = CompareAnswer("ёж да", "ёж нет", {});
    ASSERT_TRUE(cyrillic.has_value());
    EXPECT_EQ(cyrillic->inOutput.column, 4);
    EXPECT_EQ(cyrillic->inOutput.offset, 5u);
}

TEST(AnswerCheck, TheDifferenceReadsAsASentence) {
    static const std::string kLong(50, 'a');
    const struct {
        const char* output;
        const char* answer;
        const char* text;
    } cases[] = {
        {"1 6", "1 5", "Строка 1, столбец 3 вывода: ожидалось «5», выведено «6»."},
        {"1", "1\n5", "Вывод кончился, а ожидалось «5» (строка 2 ответа)."},
        {"1 7", "1", "Строка 1, столбец 3 вывода: лишнее «7» после конца ответа."},
        {"1", kLong.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        const auto difference = CompareAnswer(c.output, c.answer, {});
        ASSERT_TRUE(difference.has_value());
        if (c.text != nullptr)
            EXPECT_EQ(cp1251::ToUtf8(DifferenceText(*difference)), c.text);
        else // a long token is cut short
            EXPECT_NE(cp1251::ToUtf8(DifferenceText(*difference)).find("aaaa…»"),
                      std::string::npos);
    }
}

TEST(AnswerCheck, NumbersAreWrittenAsTheLayoutWritesThem) {
    const struct {
        const char* token;
        std::optional<double> value;
    } cases[] = {
        {"5", 5},     {"-5", -5},  {"+1e3", 1000}, {"5.", 5}, {".5", 0.5},   {"1.5E-1", 0.15},
        {"-0", 0},    {"1e", {}},  {"e5", {}},     {".", {}}, {"inf", {}},   {"nan", {}},
        {"0x10", {}}, {"1,5", {}}, {"--1", {}},    {"", {}},  {"1e400", {}}, {"5 ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ParseJudgeNumber(c.token), c.value);
    }
}

TEST(ValidatorFlags, SetTheOptionsOrSayWhatIsWrong) {
    CValidatorOptions options;
    EXPECT_FALSE(
        ApplyValidatorFlags({"case_sensitive", "space_change_sensitive", "float_absolute_tolerance",
                             "0.5", "float_relative_tolerance", "1e-3"},
                            options));
    EXPECT_EQ(options, (CValidatorOptions{true, true, 0.5, 1e-3}));
    CValidatorOptions both;
    EXPECT_FALSE(ApplyValidatorFlags({"float_tolerance", "1e-6"}, both));
    EXPECT_EQ(both, (CValidatorOptions{false, false, 1e-6, 1e-6}));

    const struct {
        std::vector<std::string> flags;
        const char* fault;
    } wrong[] = {
        {{"ignore_case"}, "Ключ «ignore_case»: неизвестный флаг проверки."},
        {{"float_tolerance"}, "Ключ «float_tolerance»: после флага допуска нужно"},
        {{"float_tolerance", "x"}, "после флага допуска нужно неотрицательное число."},
        {{"float_tolerance", "-1"}, "после флага допуска нужно неотрицательное число."},
        {{"float_tolerance", "1", "float_absolute_tolerance", "1"},
         "Ключ «float_absolute_tolerance»: допуск для вещественных чисел задан дважды."},
    };
    for (const auto& c : wrong) {
        CValidatorOptions ignored;
        const auto fault = ApplyValidatorFlags(c.flags, ignored);
        ASSERT_TRUE(fault.has_value()) << c.fault;
        EXPECT_NE(cp1251::ToUtf8(*fault).find(c.fault), std::string::npos)
            << cp1251::ToUtf8(*fault);
    }
}

} // namespace
