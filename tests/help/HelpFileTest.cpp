// The help-file reader on small texts: the format, its refusals and the lookup rules.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "help/CHelpFile.h"
#include "support/CWatchdog.h"
#include "text/Cp1251.h"

namespace {

// Feeds CHelpFile small texts built in memory and checks the parsed topics, the error status, the
// sorted index and the topic found for a word. Valid texts go through Parsed, and broken ones are
// listed in a table with the line and reason expected for each. Line numbers in the tests count on
// the shape of kHeader and Topic, so adding a line to either shifts them. The texts and the parsed
// results are UTF-8, while a word to look up is first converted to CP1251.
const std::string kHeader = "## comment\n@kavro-help 1\n";

std::string Topic(const std::string& id, const std::string& title, const std::string& keywords,
                  const std::string& body = "") {
    return "@topic " + id + "\n@title " + title + "\n@keywords " + keywords + "\n" + body;
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. After a
// refusal the test is marked as failed and still gets the file back, so callers assert the number
// of topics before they index into them.
CHelpFile Parsed(const std::string& text) {
    CHelpFile file;
    const CHelpStatus status = file.Parse(text);
    EXPECT_TRUE(status.ok) << status.Describe("test") << "\n" << text;
    return file;
}

// The topic is an optional position in Topics(). Without one the lookup has no single answer and
// the index is to be shown.
std::string TopicId(const CHelpFile& file, const CHelpMatch& match) {
    return match.topic ? file.Topics()[*match.topic].id : "(index)";
}

// --- the format ---------------------------------------------------------------------------

TEST(HelpFormat, TopicsKeepFileOrderAndSections) {
    // The ids "b" and "a" are out of alphabetical order on purpose, so sorting the topics would
    // fail the test. A section applies to all topics after it, and a topic before the first
    // section has an empty one.
    const CHelpFile file =
        Parsed(kHeader + Topic("start", "Начало", "начало") + "@section Группа\n" +
               Topic("b", "Второй", "второй") + Topic("a", "Третий", "третий"));
    ASSERT_EQ(file.Topics().size(), 3u);
    EXPECT_EQ(file.Topics()[0].id, "start");
    EXPECT_EQ(file.Topics()[0].section, "");
    EXPECT_EQ(file.Topics()[1].id, "b");
    EXPECT_EQ(file.Topics()[1].section, "Группа");
    EXPECT_EQ(file.Topics()[2].section, "Группа");
    EXPECT_EQ(file.Topics()[2].title, "Третий");
}

TEST(HelpFormat, BodyMarkup) {
    // One body with all kinds of block, so that the change from one to the next is tested too. The
    // first "= " or "* " line, the first table row and the code fence each have to end the block
    // before them.
    const CHelpFile file = Parsed(kHeader + Topic("t", "Тема", "тема",
                                                  "Абзац из\n"
                                                  "двух строк с `кодом`.\n"
                                                  "\n"
                                                  "= Подзаголовок\n"
                                                  "* пункт\n"
                                                  "  продолжение пункта\n"
                                                  "* второй [[t]] и [[t|своя ссылка]]\n"
                                                  "| a | `b|c` |\n"
                                                  "| [[t|1]] | 2 |\n"
                                                  "```\n"
                                                  "## не комментарий\n"
                                                  "@topic не директива\n"
                                                  "    отступ сохраняется\n"
                                                  "```\n"));
    const auto& body = file.Topics()[0].body;
    // A paragraph, a heading, two items, a table and a code block. Both rows belong to one table,
    // and the blank line makes no block of its own.
    ASSERT_EQ(body.size(), 6u);

    EXPECT_EQ(body[0].kind, CHelpBlock::Kind::Paragraph);
    // Text, code, text. The line break inside the paragraph becomes one blank, and the blank
    // before the code stays with the text in front of it.
    ASSERT_EQ(body[0].text.size(), 3u);
    EXPECT_EQ(body[0].text[0].text, "Абзац из двух строк с ");
    EXPECT_EQ(body[0].text[1].kind, CHelpSpan::Kind::Code);
    EXPECT_EQ(body[0].text[1].text, "кодом");
    EXPECT_EQ(body[0].text[2].text, ".");

    EXPECT_EQ(body[1].kind, CHelpBlock::Kind::Heading);
    EXPECT_EQ(body[1].text[0].text, "Подзаголовок");

    EXPECT_EQ(body[2].kind, CHelpBlock::Kind::Item);
    // An indented line continues the item above it and is joined to it with one blank.
    EXPECT_EQ(body[2].text[0].text, "пункт продолжение пункта");

    // The spans are "второй ", a link, " и " and another link, so the links are at positions 1 and
    // 3.
    ASSERT_EQ(body[3].text.size(), 4u);
    EXPECT_EQ(body[3].text[1].kind, CHelpSpan::Kind::Link);
    EXPECT_EQ(body[3].text[1].target, "t");
    EXPECT_EQ(body[3].text[1].text, "Тема"); // the target's title
    EXPECT_EQ(body[3].text[3].text, "своя ссылка");

    EXPECT_EQ(body[4].kind, CHelpBlock::Kind::Table);
    ASSERT_EQ(body[4].rows.size(), 2u);
    ASSERT_EQ(body[4].rows[0].size(), 2u);
    // The positions are row, cell and span, in that order.
    EXPECT_EQ(body[4].rows[0][1][0].text, "b|c"); // a bar inside code splits nothing
    EXPECT_EQ(body[4].rows[1][0][0].text, "1");   // nor one inside a link

    EXPECT_EQ(body[5].kind, CHelpBlock::Kind::Code);
    // Between the fences nothing is interpreted: no comment is dropped, no directive obeyed and no
    // indent removed. The line breaks are kept, the last one included.
    EXPECT_EQ(body[5].code, "## не комментарий\n@topic не директива\n    отступ сохраняется\n");
}

TEST(HelpFormat, AcceptsCrLfAndByteOrderMark) {
    // The byte order mark must be skipped before the signature is recognised, and the carriage
    // returns must go, or the title would end in one. The text also shows that no comment line is
    // needed before the signature.
    const CHelpFile file =
        Parsed("\xEF\xBB\xBF@kavro-help 1\r\n@topic t\r\n@title Тема\r\n@keyword один, два\r\n");
    ASSERT_EQ(file.Topics().size(), 1u);
    EXPECT_EQ(file.Topics()[0].title, "Тема");
    ASSERT_EQ(file.Topics()[0].keywords.size(), 1u);
    EXPECT_EQ(file.Topics()[0].keywords[0], "один, два"); // @keyword takes the whole line
}

// One text that must be refused. The name becomes part of the test's name, so it may hold just
// letters, digits and underscores.
struct Malformed {
    const char* name;
    // A std::string and not a C string, because the NulByte case holds a zero byte. That case
    // passes its length, 4, explicitly, since the text would otherwise end after "a".
    std::string text;
    // Counted from 1; 0 stands for a fault of the whole text, such as an empty file or one without
    // topics.
    int line;
    const char* reason; // a part of the message
};

class HelpFormatRefuses : public testing::TestWithParam<Malformed> {};

TEST_P(HelpFormatRefuses, WithLineAndReason) {
    const Malformed& c = GetParam();
    CHelpFile file;
    const CHelpStatus status = file.Parse(c.text);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.line, c.line) << status.message;
    EXPECT_NE(status.message.find(c.reason), std::string::npos) << status.message;
    // A refused text must not leave a partly filled file behind.
    EXPECT_FALSE(file.IsLoaded());
}

const std::string kOk = kHeader + Topic("a", "А", "а"); // lines 1-5

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFormatRefuses,
    testing::Values(
        Malformed{"Empty", "", 0, "нет подписи"},
        Malformed{"NotAHelpFile", "\n\nпрограмма\n", 3, "нет подписи"},
        Malformed{"OtherVersion", "@kavro-help 2\n", 1, "версия"},
        Malformed{"TextBeforeTopic", kHeader + "текст\n", 3, "вне раздела"},
        Malformed{"TextAfterSection", kOk + "@section Г\nтекст\n", 7, "вне раздела"},
        Malformed{"UnknownDirective", kOk + "@tittle Б\n", 6, "неизвестная директива: «@tittle»"},
        Malformed{"BadId", kHeader + "@topic два слова\n", 3, "идентификатор раздела"},
        Malformed{"DuplicateId", kOk + "@topic a\n@title Б\n", 6, "уже есть"},
        Malformed{"NoTitle", kOk + "@topic b\n@keywords б\n@topic c\n@title В\n", 6,
                  "нет заголовка"},
        Malformed{"NoTitleAtEnd", kOk + "@topic b\n", 6, "нет заголовка"},
        Malformed{"SecondTitle", kOk + "@title Б\n", 6, "второй заголовок"},
        Malformed{"EmptyTitle", kHeader + "@topic a\n@title\n", 4, "нет значения"},
        Malformed{"EmptyKeyword", kOk + "@keywords б, , в\n", 6, "пустое слово"},
        Malformed{"DuplicateKeyword", kOk + "@keywords Б, б\n", 6, "повторяется"},
        Malformed{"DuplicateWithYo", kOk + "@keywords всё\n@keyword все\n", 7, "повторяется"},
        Malformed{"UnclosedCode", kOk + "текст\n```\nкод\n", 7, "блок кода"},
        Malformed{"UnclosedInlineCode", kOk + "вот `код\n", 6, "обратная кавычка"},
        Malformed{"InlineCodeAcrossLines", kOk + "вот `код\nещё`\n", 6, "обратная кавычка"},
        Malformed{"UnclosedLink", kOk + "см. [[a\n", 6, "не закрыта"},
        Malformed{"EmptyLink", kOk + "см. [[ |текст]]\n", 6, "пустая ссылка"},
        Malformed{"UnknownLink", kOk + "\n\nсм. [[нет]]\n", 8, "несуществующий раздел: «нет»"},
        Malformed{"RowWithoutEnd", kOk + "| a | b\n", 6, "строка таблицы"},
        Malformed{"RowWidth", kOk + "| a | b |\n| c |\n", 7, "ячеек"},
        Malformed{"NoTopics", kHeader, 0, "ни одного раздела"},
        Malformed{"NotUtf8", kOk + "текст \xFF\xFE\n", 6, "UTF-8"},
        Malformed{"NulByte", kOk + std::string("a\0b\n", 4), 6, "нулевые байты"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpFormat, FailedParseKeepsWhatWasLoaded) {
    CHelpFile file = Parsed(kOk);
    // The failed parse must leave both the topics and the index as they were, so new content may
    // replace the old just after the whole text has been accepted.
    EXPECT_FALSE(file.Parse(kHeader + "мусор\n").ok);
    ASSERT_EQ(file.Topics().size(), 1u);
    EXPECT_EQ(file.Topics()[0].id, "a");
    EXPECT_EQ(file.Index().size(), 1u);
}

TEST(HelpFormat, MissingFileIsAClearError) {
    CHelpFile file;
    const CHelpStatus status = file.Load("/nonexistent/kvr.hlp");
    EXPECT_FALSE(status.ok);
    // A file that cannot be opened has no line to point at, so the description consists of the
    // name and the message alone. The next test shows the form with a line.
    EXPECT_EQ(status.Describe("/nonexistent/kvr.hlp"),
              "/nonexistent/kvr.hlp: не удаётся открыть файл");
}

// What is no regular file is refused, never waited for: a pipe without a writer, a folder.
TEST(HelpFormat, WhatIsNoFileIsRefusedAtOnce) {
    char folder[] = "/tmp/kavro-help-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/kvr.hlp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CHelpFile file;
    for (const std::string& path : {fifo, std::string(folder)}) {
        const CWatchdog watchdog("reading " + path);
        const CHelpStatus status = file.Load(path);
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.message, "не удаётся открыть файл") << path;
    }
    unlink(fifo.c_str());
    rmdir(folder);
}

// A file beyond the bound is not the reference: refused, not read whole.
TEST(HelpFormat, AFileTooLargeIsRefused) {
    char path[] = "/tmp/kavro-help-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t{16} << 20) + 1), 0);
    close(fd);
    CHelpFile file;
    EXPECT_EQ(file.Load(path).message, "файл слишком велик для файла справки");
    unlink(path);
}

TEST(HelpFormat, DescribeNamesTheLine) {
    const CHelpStatus status{false, 12, "неизвестная директива"};
    EXPECT_EQ(status.Describe("kvr.hlp"), "kvr.hlp, строка 12: неизвестная директива");
}

// --- the index and the lookup ---------------------------------------------------------------

TEST(HelpIndex, FoldKeyIgnoresCaseAndYo) {
    // Folding is used for comparing words. It lowers the case and turns "ё" into "е", so either
    // spelling finds the same keyword.
    EXPECT_EQ(CHelpFile::FoldKey("ЁЖИК Ёж"), "ежик еж");
    EXPECT_EQ(CHelpFile::FoldKey("Ctrl+F5"), "ctrl+f5");
    // Runs through the whole alphabet except "Ё", because in UTF-8 the small letters from "р" on
    // have a different first byte from their capitals, and changing just the second byte would
    // garble them.
    EXPECT_EQ(CHelpFile::FoldKey("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
              "абвгдежзийклмнопрстуфхцчшщъыьэюя");
}

TEST(HelpIndex, SortedAlphabeticallyWithLatinFirst) {
    // Sorting goes by the folded form while the entries keep their spelling: "Борт" stands between
    // "абв" and "ёлка" in spite of its capital.
    const CHelpFile file = Parsed(kHeader + Topic("a", "А", "яма, Борт, абв, ёлка, F5, ель"));
    std::vector<std::string> words;
    for (const CHelpIndexEntry& entry : file.Index())
        words.push_back(entry.keyword);
    // "ё" sorts as "е", so ёлка comes before ель, as in a dictionary
    EXPECT_EQ(words, (std::vector<std::string>{"F5", "абв", "Борт", "ёлка", "ель", "яма"}));
}

// A small index shaped like the real one: overlapping prefixes, a topic with several keywords.
const std::string kLookupFile =
    kHeader + Topic("and", "Операция и", "и") + Topic("else", "Иначе", "иначе") +
    Topic("elif", "Инес", "инес") + Topic("print", "печать", "печать") +
    Topic("printc", "печатьмс", "печатьмс") + Topic("printn", "печатькс", "печатькс") +
    Topic("conv", "Преобразования", "вещокр, вещобр, целокр") + Topic("if", "Если", "если, все") +
    Topic("raise", "Возбуждение", "!") + Topic("div0", "Деление на ноль", "делнаноль") +
    Topic("ew", "Представления", "\", 1\", 8\"") + Topic("str", "Строки", "стр8") +
    Topic("one", "Первая", "общий") + Topic("two", "Вторая", "Общий");

// One word and the place it must lead to in kLookupFile. A change to the keywords there can alter
// several expectations at once, since prefixes and neighbours in the index count too.
struct LookupCase {
    const char* name;
    std::string word;      // UTF-8
    std::string topic;     // "(index)" when the index is shown
    std::string atKeyword; // the index entry shown; empty: not checked
};

class HelpLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(HelpLookup, FindsTheDocumentedTopic) {
    // Parsed once and shared by all the cases, which is possible because a lookup does not change
    // the file.
    static const CHelpFile file = Parsed(kLookupFile);
    const LookupCase& c = GetParam();
    const CHelpMatch match = file.LookupPartialKey(cp1251::FromUtf8(c.word));
    EXPECT_EQ(TopicId(file, match), c.topic);
    if (!c.atKeyword.empty()) {
        // Stops the case before the index is read out of range.
        ASSERT_LT(match.indexPosition, file.Index().size());
        EXPECT_EQ(file.Index()[match.indexPosition].keyword, c.atKeyword);
    }
}

// An exact keyword wins over longer ones: "и" finds its topic although "иначе" starts with it. A
// prefix counts if all its matches lie in one topic: "вещ" leads to "conv" through two keywords,
// while "печ" fits three topics and shows the index. So does "общий", an exact keyword of two
// topics. An unknown word stands at the next entry, "пусто" at "стр8", or at the last one if none
// follows. A quoted value is cut after its first quote, and "выход!" falls back to "!" because
// "выход" is no keyword.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpLookup,
    testing::Values(LookupCase{"ExactBeatsLongerKeywords", "и", "and", "и"},
                    LookupCase{"ExactLong", "иначе", "else", "иначе"},
                    LookupCase{"UniquePrefix", "печатьм", "printc", "печатьмс"},
                    LookupCase{"PrefixOfSeveralTopics", "печ", "(index)", "печать"},
                    LookupCase{"PrefixWithinOneTopic", "вещ", "conv", "вещобр"},
                    LookupCase{"UpperCase", "ЕСЛИ", "if", "если"},
                    LookupCase{"CapitalInitial", "Печать", "print", "печать"},
                    LookupCase{"YoAsYe", "всё", "if", "все"},
                    LookupCase{"BlanksAround", "\tпечать  ", "print", ""},
                    LookupCase{"EmptyWord", "", "(index)", ""},
                    LookupCase{"UnknownWord", "пусто", "(index)", "стр8"},
                    LookupCase{"SortsAfterAll", "ююю", "(index)", "целокр"},
                    LookupCase{"BareRepresentation", "\"абв\"", "ew", "\""},
                    LookupCase{"RepresentationWithFormat", "8\"абв\"", "ew", "8\""},
                    LookupCase{"UnknownFormatDigit", "4\"1F\"", "(index)", ""},
                    LookupCase{"StringOfRepresentation", "стр8\"абв\"", "str", "стр8"},
                    LookupCase{"RaiseOfOwnSituation", "выход!", "raise", "!"},
                    LookupCase{"RaiseOfKnownName", "делнаноль!", "div0", "делнаноль"},
                    LookupCase{"OneWordTwoTopics", "общий", "(index)", "Общий"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpLookup, KeepsTheWordForTheSearchField) {
    const CHelpFile file = Parsed(kLookupFile);
    // The blanks around the word are removed but its capital stays, as the word is meant to be
    // shown. It comes back in UTF-8 although it was passed in CP1251.
    EXPECT_EQ(file.LookupPartialKey(cp1251::FromUtf8(" Печ ")).word, "Печ");
}

TEST(HelpLookup, IndexPositionFollowsTyping) {
    const CHelpFile file = Parsed(kLookupFile);
    // IndexPosition takes UTF-8 directly, unlike LookupPartialKey. It gives the first entry that
    // does not sort before the text, so "пе" stops at "печать" and a longer "печатьк" moves on to
    // "печатькс".
    EXPECT_EQ(file.Index()[file.IndexPosition("пе")].keyword, "печать");
    EXPECT_EQ(file.Index()[file.IndexPosition("печатьк")].keyword, "печатькс");
    // With nothing typed yet the list stands at its beginning.
    EXPECT_EQ(file.IndexPosition(""), 0u);
}

} // namespace
