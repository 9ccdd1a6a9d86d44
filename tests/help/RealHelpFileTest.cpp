// The help file the product ships: it loads, and F1 on every word of the language, every system
// function and every message opens exactly one topic.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "compiler/GrammarMessages.h"
#include "help/CHelpFile.h"
#include "text/Cp1251.h"
#include "vm/RunTimeMessages.h"

namespace {

// Holds the shipped help against the language's own tables of keywords, system functions and
// messages, so that a word added there without a help entry fails here. Shipped() loads the file
// once, on first use, and the tests share it. The lookups take Windows-1251, while the index, ids
// and titles are compared in UTF-8, so Utf8() converts a word before it is compared or printed.
// TopicOf() reduces a lookup to a topic id, or "(index)" when no single topic was chosen.
const CHelpFile& Shipped() {
    static const CHelpFile file = [] {
        CHelpFile loaded;
        const CHelpStatus status = loaded.Load(KAVRO_HELP_SOURCE);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return a file. The failure is charged to whichever test calls Shipped() first.
        EXPECT_TRUE(status.ok) << status.Describe(KAVRO_HELP_SOURCE);
        return loaded;
    }();
    return file;
}

std::string Utf8(const char* text1251) {
    return cp1251::ToUtf8(text1251);
}

// The topic F1 opens for a Windows-1251 word, or "(index)".
std::string TopicOf(const char* word1251) {
    // match.topic is optional and holds a position in Topics(), not an id.
    const CHelpMatch match = Shipped().LookupPartialKey(word1251);
    return match.topic ? Shipped().Topics()[*match.topic].id : "(index)";
}

// Compares whole folded keys, so a keyword that merely begins with the text does not count, as it
// may in LookupPartialKey.
bool IndexHolds(const std::string& keywordUtf8) {
    const std::string key = CHelpFile::FoldKey(keywordUtf8);
    for (const CHelpIndexEntry& entry : Shipped().Index())
        if (CHelpFile::FoldKey(entry.keyword) == key)
            return true;
    return false;
}

struct Keyword {
    int kind;
    const char* spelling;
};

// Each entry of the .def file becomes one row. Pasting _cp onto the spelling makes it a
// Windows-1251 literal, the form the lookup takes; the enumerator is dropped.
const Keyword kKeywords[] = {
#define KAVRO_KEYWORD(number, enumerator, spelling) {number, spelling##_cp},
#include "compiler/Keywords.def"
#undef KAVRO_KEYWORD
};

const char* const kSystemFunctions[] = {
#define KAVRO_SYSTEM_FUNCTION(name, ...) name##_cp,
#include "sysfuncs/SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION
};

TEST(ShippedHelp, Loads) {
    const CHelpFile& file = Shipped();
    // Stops here if nothing was loaded, since front() needs at least one topic.
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.Topics().front().id, "contents");
    EXPECT_EQ(file.Topics().front().title, "Справка Kavro");
    EXPECT_GT(file.Topics().size(), 80u);
}

TEST(ShippedHelp, BuildPutsTheSameFileNextToThePrograms) {
    // Both files are read in binary mode, so a difference in line ends alone counts as a
    // difference.
    std::ifstream source(KAVRO_HELP_SOURCE, std::ios::binary);
    std::ifstream built(KAVRO_HELP_BUILT, std::ios::binary);
    ASSERT_TRUE(built) << KAVRO_HELP_BUILT;
    const std::string a{std::istreambuf_iterator<char>(source), {}};
    const std::string b{std::istreambuf_iterator<char>(built), {}};
    // EXPECT_EQ would print both files in full on a mismatch.
    EXPECT_TRUE(a == b) << "the copy in bin/ is stale";
}

TEST(ShippedHelp, EveryTopicCanBeFoundAndSaysSomething) {
    for (const CHelpTopic& topic : Shipped().Topics()) {
        EXPECT_FALSE(topic.keywords.empty()) << topic.id;
        EXPECT_FALSE(topic.body.empty()) << topic.id;
    }
}

TEST(ShippedHelp, EveryKeywordOpensOneTopic) {
    // The count and the end kinds agree: 105 - 54 + 1 = 52. Adding a keyword means changing these
    // numbers along with the help.
    ASSERT_EQ(std::size(kKeywords), 52u);
    EXPECT_EQ(kKeywords[0].kind, 54);
    EXPECT_EQ(std::end(kKeywords)[-1].kind, 105);
    std::set<std::string> topics;
    for (const Keyword& keyword : kKeywords) {
        const std::string word = Utf8(keyword.spelling);
        const CHelpMatch match = Shipped().LookupPartialKey(keyword.spelling);
        // ASSERT, because the lines below dereference match.topic, which is empty when the word
        // fits no single topic.
        ASSERT_TRUE(match.topic) << word;
        // the keyword itself is in the index, spelt as in the language
        EXPECT_EQ(Shipped().Index()[match.indexPosition].keyword, word);
        topics.insert(Shipped().Topics()[*match.topic].id);
    }
    EXPECT_GT(topics.size(), 20u); // not one page for everything
}

TEST(ShippedHelp, EverySystemFunctionOpensItsOwnTopic) {
    ASSERT_EQ(std::size(kSystemFunctions), 18u);
    std::set<std::string> topics;
    for (const char* name : kSystemFunctions) {
        const CHelpMatch match = Shipped().LookupPartialKey(name);
        ASSERT_TRUE(match.topic) << Utf8(name);
        EXPECT_EQ(Shipped().Index()[match.indexPosition].keyword, Utf8(name));
        EXPECT_EQ(Shipped().Topics()[*match.topic].title, Utf8(name));
        topics.insert(Shipped().Topics()[*match.topic].id);
    }
    // 18 functions and 18 different ids mean that no two functions share a page.
    EXPECT_EQ(topics.size(), 18u);
    EXPECT_EQ(TopicOf("делнаноль"_cp), "delnanol");
}

TEST(ShippedHelp, EveryCompileErrorIsExplained) {
    for (const char* message : grammar::kAllMessages) {
        // Both checks are needed: the lookup alone would accept a message that is only the
        // beginning of a longer keyword, and the index alone does not tell which topic opens.
        EXPECT_TRUE(IndexHolds(Utf8(message))) << Utf8(message);
        EXPECT_TRUE(TopicOf(message).starts_with("cerr-"))
            << Utf8(message) << " → " << TopicOf(message);
    }
}

TEST(ShippedHelp, EveryRunTimeErrorIsExplained) {
    for (const char* message : msg::kAllMessages) {
        EXPECT_TRUE(IndexHolds(Utf8(message))) << Utf8(message);
        if (message == msg::kInputExhausted || message == msg::kInputLineTooLong) // the runner's
            EXPECT_EQ(TopicOf(message), "kavro-run");
        else
            EXPECT_TRUE(TopicOf(message).starts_with("rterr-"))
                << Utf8(message) << " → " << TopicOf(message);
    }
}

// The topic each message's table names for it ("Подробнее" in its box) is one the shipped file
// holds, and the one F1 on the message's own text opens.
TEST(ShippedHelp, EveryMessageNamesTheTopicThatExplainsIt) {
    for (const grammar::CMessageFacts& facts : grammar::kMessageFacts) {
        SCOPED_TRACE(Utf8(facts.text));
        EXPECT_TRUE(Shipped().FindTopic(facts.topic)) << facts.topic;
        EXPECT_EQ(grammar::HelpTopic(facts.text), std::string(facts.topic));
        EXPECT_EQ(TopicOf(facts.text), facts.topic);
    }
    for (const msg::CMessageFacts& facts : msg::kMessageFacts) {
        SCOPED_TRACE(Utf8(facts.text));
        EXPECT_TRUE(Shipped().FindTopic(facts.topic)) << facts.topic;
        EXPECT_EQ(msg::HelpTopic(facts.text), std::string(facts.topic));
        EXPECT_EQ(TopicOf(facts.text), facts.topic);
    }
    EXPECT_EQ(std::size(grammar::kMessageFacts), std::size(grammar::kAllMessages));
    EXPECT_EQ(std::size(msg::kMessageFacts), std::size(msg::kAllMessages));
    EXPECT_STREQ(grammar::HelpTopic("нет такого сообщения"), "");
    EXPECT_STREQ(msg::HelpTopic(nullptr), "");
}

struct Word {
    const char* word; // UTF-8, as the user selects it or the caret finds it
    const char* topic;
};

// Each row runs as a test of its own, so one failing word does not hide the others.
class ShippedHelpWord : public testing::TestWithParam<Word> {};

TEST_P(ShippedHelpWord, OpensItsTopic) {
    EXPECT_EQ(TopicOf(cp1251::FromUtf8(GetParam().word).c_str()), GetParam().topic);
}

// The rows pin the order of the lookup. "и" opens logic although "иначе" begins with it, since an
// exact keyword comes first; "печатьм" is completed within one topic; "печ" fits several topics
// and gives "(index)".
INSTANTIATE_TEST_SUITE_P(
    Words, ShippedHelpWord,
    testing::Values(
        // words that mean two things open a page that leads to both
        Word{"до", "do-word"}, Word{"иначе", "inache"},
        // exact first, then a prefix within one topic
        Word{"и", "logic"}, Word{"печатьм", "f-pechatms"}, Word{"ф1", "f32"},
        Word{"вещо", "conversions"}, Word{"печ", "(index)"}, Word{"арк", "(index)"},
        // the caret's word as F1 takes it
        Word{"Если", "esli"}, Word{"всё", "esli"}, Word{"8\"абв\"", "elementwise"},
        Word{"стр8\"абв\"", "str"}, Word{"выход!", "raise"},
        // signs, selected
        Word{":=", "assignment"}, Word{"!", "raise"}, Word{"^", "metka"}, Word{"%", "comments"},
        Word{"%*", "comments"}, Word{"+", "arith"}, Word{"/:", "arith"}, Word{"<>", "compare"},
        Word{">=", "compare"}, Word{";", "statements"}, Word{"[", "indexing"},
        Word{".[", "bitfield"}, Word{"\"", "elementwise"}, Word{"1\"", "elementwise"},
        Word{"4\"", "elementwise"},
        // the IDE
        Word{"F5", "keys"}, Word{"Ctrl+F10", "keys"}, Word{"F1", "help-usage"},
        Word{"терминал", "terminal"}, Word{"LOAD ARR", "vm-commands"},
        Word{"Ошибка компиляции", "compile-errors"}, Word{"Ошибка исполнения", "runtime-errors"}),
    [](const auto& info) {
        // Test names must be unique and may not hold hyphens or brackets. The index separates rows
        // with the same topic, and the loop replaces the signs: row 6, "(index)", becomes
        // "6__index_".
        std::string name = std::to_string(info.index) + "_" + info.param.topic;
        for (char& c : name)
            if (c == '-' || c == '(' || c == ')')
                c = '_';
        return name;
    });

} // namespace
