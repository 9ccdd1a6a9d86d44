// Finding and replacing through the edit model: matches with and without regard to case (Latin
// and Cyrillic), whole words, both directions, going round the text, replacing one match and
// all of them within the text's limits; and the word, line and line-number selections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditSteps.h"
#include "text/Cp1251.h"

namespace {
using namespace editsteps;

// Searches, replacements and selections are run on small texts from tables of rows, and the anchor
// and caret they leave are compared with the expected places. The rows are written in UTF-8 while
// the model works on Windows-1251 bytes, so Cp, CpLines and Q convert texts and queries first.
// Places count code page bytes, one to a letter: "Привет" in "x Привет" is columns 2 to 8, though
// it takes twelve bytes in UTF-8. Size limits, case folding and the search seed are checked
// directly, without steps.
std::string Cp(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

Lines CpLines(const Lines& utf8) {
    Lines lines;
    for (const std::string& line : utf8)
        lines.push_back(Cp(line.c_str()));
    return lines;
}

// By default a query ignores case and also matches inside longer words, so a row names only the
// condition it tests: Q("beta", true) counts case, Q("beta", false, true) takes whole words.
CSearchQuery Q(const char* utf8, bool matchCase = false, bool wholeWord = false) {
    return {Cp(utf8), matchCase, wholeWord};
}

struct CFindCase {
    const char* name;
    Lines before;
    TextPos anchor, caret;
    Steps steps; // the last one a search
    // wrapped tells that the search passed an end of the text to reach its match, even if it came
    // back to the one already selected: in "x ab x" with "ab" selected, the same columns 2 to 4
    // are found with wrapped set.
    bool found, wrapped;
    // A match is selected with the anchor at its start and the caret at its end, also when
    // searching backwards; a failed search leaves both as they were.
    TextPos anchorAfter, caretAfter;
};

// Without regard to case "beta" stands at (0, 6), (1, 0), (1, 11) and (2, 0). With case (1, 0)
// drops out, and as a whole word (2, 0) does, so a whole-word search from (1, 15) passes betamax
// and comes round to (0, 6).
const Lines kText = {"alpha beta", "Beta gamma beta", "betamax"};

// clang-format off
const CFindCase kFindCases[] = {
    {"the next match from the caret", kText, {0, 2}, {0, 2}, {Find(Q("beta"))},
     true, false, {0, 6}, {0, 10}},
    {"a match at the caret", kText, {0, 6}, {0, 6}, {Find(Q("beta"))},
     true, false, {0, 6}, {0, 10}},
    {"on from the selected match", kText, {0, 6}, {0, 10}, {Find(Q("beta"))},
     true, false, {1, 0}, {1, 4}},
    {"case does not count: Beta", kText, {0, 10}, {0, 10}, {Find(Q("beta"))},
     true, false, {1, 0}, {1, 4}},
    {"case counts", kText, {0, 10}, {0, 10}, {Find(Q("beta", true))},
     true, false, {1, 11}, {1, 15}},
    {"whole words: betamax is none", kText, {1, 15}, {1, 15}, {Find(Q("beta", false, true))},
     true, true, {0, 6}, {0, 10}},
    {"on past the end, round to the start", kText, {2, 0}, {2, 4}, {Find(Q("beta"))},
     true, true, {0, 6}, {0, 10}},
    {"the only match, found again round the text", {"x ab x"}, {0, 2}, {0, 4},
     {Find(Q("ab"))}, true, true, {0, 2}, {0, 4}},
    {"backwards: the match before the selection", kText, {1, 11}, {1, 15}, {Find(Q("beta"), false)},
     true, false, {1, 0}, {1, 4}},
    {"backwards from the caret", kText, {1, 2}, {1, 2}, {Find(Q("beta"), false)},
     true, false, {1, 0}, {1, 4}},
    {"backwards, round to the end", kText, {0, 3}, {0, 3}, {Find(Q("beta"), false)},
     true, true, {2, 0}, {2, 4}},
    {"backwards, case counting", kText, {2, 7}, {2, 7}, {Find(Q("Beta", true), false)},
     true, false, {1, 0}, {1, 4}},
    {"not found: the selection stays", kText, {0, 1}, {0, 3}, {Find(Q("delta"))},
     false, false, {0, 1}, {0, 3}},
    {"an empty text finds nothing", kText, {0, 1}, {0, 1}, {Find(Q(""))},
     false, false, {0, 1}, {0, 1}},
    {"a line end is in no match", {"ab", "cd"}, {0, 0}, {0, 0}, {Find({"b\r\nc"})},
     false, false, {0, 0}, {0, 0}},
    {"cyrillic without case: ПРИВЕТ finds Привет", {"x Привет"}, {0, 0}, {0, 0},
     {Find(Q("ПРИВЕТ"))}, true, false, {0, 2}, {0, 8}},
    {"cyrillic with case: ПРИВЕТ does not", {"x Привет"}, {0, 0}, {0, 0},
     {Find(Q("ПРИВЕТ", true))}, false, false, {0, 0}, {0, 0}},
    {"Ё and ё", {"ель, ёлка"}, {0, 0}, {0, 0}, {Find(Q("ЁЛКА"))},
     true, false, {0, 5}, {0, 9}},
    {"ё is not е", {"елка"}, {0, 0}, {0, 0}, {Find(Q("ёлка"))}, false, false, {0, 0}, {0, 0}},
    {"Я and я, the last letters", {"моя Я"}, {0, 0}, {0, 0}, {Find(Q("я", false, true))},
     true, false, {0, 4}, {0, 5}},
    {"a cyrillic letter ends a whole word", {"кот котик"}, {0, 1}, {0, 1},
     {Find(Q("кот", false, true))}, true, true, {0, 0}, {0, 3}},
    {"digits and _ are word characters", {"x1 x_ x"}, {0, 0}, {0, 0},
     {Find(Q("x", false, true))}, true, false, {0, 6}, {0, 7}},
};
// clang-format on

TEST(EditModelSearch, FindSelectsTheNextMatch) {
    for (const CFindCase& c : kFindCases) {
        SCOPED_TRACE(c.name);
        const Lines before = CpLines(c.before);
        CEditor editor(before, c.anchor, c.caret);
        editor.Run(c.steps);
        EXPECT_EQ(editor.found.found, c.found);
        EXPECT_EQ(editor.found.wrapped, c.wrapped);
        EXPECT_EQ(editor.model.GetAnchor(), c.anchorAfter);
        EXPECT_EQ(editor.model.GetCaret(), c.caretAfter);
        EXPECT_EQ(editor.GetLines(), before); // searching changes no text
    }
}

// Lines in UTF-8.
// clang-format off
const CEditCase kReplaceCases[] = {
    {"replace all", {"a b a", "ba", "c"}, {0, 0}, {0, 0}, {ReplaceAll(Q("a"), "xy")},
     {"xy b xy", "bxy", "c"}, {0, 0}, {0, 0}, "", 3},
    {"replace all by nothing", {"aXa", "a"}, {0, 0}, {0, 0}, {ReplaceAll(Q("a"), "")},
     {"X", ""}, {0, 0}, {0, 0}, "", 3},
    {"replace all, none overlapping", {"aaaaa"}, {0, 0}, {0, 0}, {ReplaceAll(Q("aa"), "b")},
     {"bba"}, {0, 0}, {0, 0}, "", 2},
    {"replace all keeps the replacement from matching again", {"ab"}, {0, 0}, {0, 0},
     {ReplaceAll(Q("a"), "aa")}, {"aab"}, {0, 0}, {0, 0}, "", 1},
    {"replace all of whole words with case", {"Beta beta betamax"}, {0, 0}, {0, 0},
     {ReplaceAll(Q("beta", true, true), "B")}, {"Beta B betamax"}, {0, 5}, {0, 5}, "", 1},
    {"replace all of cyrillic without case", {"Кот и КОТ", "кот"}, {0, 0}, {0, 0},
     {ReplaceAll(Q("кот"), Cp("пёс"))}, {"пёс и пёс", "пёс"}, {0, 0}, {0, 0}, "", 3},
    {"replace all finding nothing changes nothing", {"abc"}, {0, 1}, {0, 2},
     {ReplaceAll(Q("x"), "y")}, {"abc"}, {0, 1}, {0, 2}, "", 0},
    {"replace all of nothing changes nothing", {"abc"}, {0, 1}, {0, 1},
     {ReplaceAll(Q(""), "y")}, {"abc"}, {0, 1}, {0, 1}, "", 0},
    {"replace of the selected match, the next one selected", {"a b a"}, {0, 0}, {0, 1},
     {Replace(Q("a"), "xy")}, {"xy b a"}, {0, 5}, {0, 6}, "", 0},
    {"replace of a selection that is no match only finds", {"a b a"}, {0, 1}, {0, 3},
     {Replace(Q("a"), "xy")}, {"a b a"}, {0, 4}, {0, 5}, "", 0},
    {"replace of a match selected backwards", {"a b a"}, {0, 5}, {0, 4},
     {Replace(Q("A"), "z")}, {"a b z"}, {0, 0}, {0, 1}, "", 0},
    {"replace until none is left", {"a a"}, {0, 0}, {0, 0},
     {Find(Q("a")), Replace(Q("a"), "b"), Replace(Q("a"), "b"), Replace(Q("a"), "b")},
     {"b b"}, {0, 3}, {0, 3}, "", 0},
    {"replace of a whole-word match only", {"ab a"}, {0, 0}, {0, 2},
     {Replace(Q("ab", false, true), "c")}, {"c a"}, {0, 1}, {0, 1}, "", 0},
};
// clang-format on

TEST(EditModelSearch, ReplaceAndReplaceAll) {
    // The row is copied because the table is const and its texts must be converted first. Cyrillic
    // queries and replacements in the steps are already converted in the table, through Q and Cp.
    for (CEditCase c : kReplaceCases) {
        c.before = CpLines(c.before);
        c.after = CpLines(c.after);
        // Replace changes the selection only if it matches the query, then selects the next match:
        // "a b a" with the first "a" selected becomes "xy b a" with columns 5 to 6 selected. With
        // no match left the caret stays after the replacement. ReplaceAll takes matches from left
        // to right without overlap, so "aa" to "b" turns "aaaaa" into "bba".
        ExpectRow(c);
    }
}

// A replace-all that would make a line or the whole text longer than allowed changes nothing.
TEST(EditModelSearch, AReplaceAllPastTheLimitsIsRefusedWhole) {
    const struct {
        const char* name;
        // The first number bounds the bytes of a line, the second those of the whole text with its
        // line ends. Both bounds are inclusive: a line of 11 passes 11 and fails 10, a text of 21
        // passes 21 and fails 20.
        CTextLimits limits;
        bool tooLarge;
    } cases[] = {
        {"within both", {20, 100}, false},
        {"a line too long", {10, 100}, true},
        {"the text too long", {20, 20}, true},
        {"both exactly at their limits", {11, 21}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEditor editor({"a a a", "b", "a"}, {0, 0}, {0, 0});
        // "xxx xxx xxx" (11 + 2), "b" (1 + 2), "xxx" (3 + 2): 21 bytes; the first line 11.
        const CEditModel::CReplacedAll replaced = editor.model.ReplaceAll({"a"}, "xxx", c.limits);
        EXPECT_EQ(replaced.tooLarge, c.tooLarge);
        EXPECT_EQ(editor.GetLines(),
                  c.tooLarge ? (Lines{"a a a", "b", "a"}) : (Lines{"xxx xxx xxx", "b", "xxx"}));
        // A refused replacement must leave no undo step, since there would be nothing to take
        // back.
        EXPECT_EQ(editor.model.CanUndo(), !c.tooLarge);
    }
}

// Case folds every letter of the code page with its pair; other bytes are their own.
TEST(EditModelSearch, CaseFoldsLatinAndCyrillic) {
    const struct {
        const char* upper;
        const char* lower;
    } pairs[] = {{"A", "a"}, {"Z", "z"}, {"А", "а"}, {"Я", "я"}, {"Ё", "ё"},
                 {"Ж", "ж"}, {"Ў", "ў"}, {"Ґ", "ґ"}, {"Ї", "ї"}, {"Ђ", "ђ"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.upper);
        // After Cp a letter is one byte, so [0] is the whole letter. The cast keeps Cyrillic
        // bytes, which lie above 127, from turning negative where char is signed.
        const auto upper = static_cast<unsigned char>(Cp(p.upper)[0]);
        const auto lower = static_cast<unsigned char>(Cp(p.lower)[0]);
        EXPECT_EQ(cp1251::ToLower(upper), lower);
        EXPECT_EQ(cp1251::ToLower(lower), lower);
        EXPECT_TRUE(cp1251::IsWordChar(upper) && cp1251::IsWordChar(lower));
    }
    for (const char* other : {"1", "_", " ", "№", "«", "-"})
        EXPECT_EQ(cp1251::ToLower(static_cast<unsigned char>(Cp(other)[0])),
                  static_cast<unsigned char>(Cp(other)[0]));
    // "1" and "_" are in the list above but not in this one: they have no case pair, yet count as
    // word characters, as the find row with "x1 x_ x" expects.
    for (const char* separator : {" ", "-", "«", "№", "."})
        EXPECT_FALSE(cp1251::IsWordChar(static_cast<unsigned char>(Cp(separator)[0])));
}

struct CSelectCase {
    const char* name;
    Lines before;
    // Lines and columns in a step count from 0, so GoToLine(2) goes to the third line. A line
    // outside the text becomes the nearest one: -4 gives the first, 99 the last.
    CStep step;
    // A selected line runs to column 0 of the next line, which takes in its line end; the last
    // line has none and is selected to its own end, (1, 0) to (1, 2) for "cd".
    TextPos anchorAfter, caretAfter;
};

// clang-format off
const CSelectCase kSelectCases[] = {
    {"the word under a place", {"abc def"}, SelectWord(0, 5), {0, 4}, {0, 7}},
    {"a word from its first character", {"abc def"}, SelectWord(0, 4), {0, 4}, {0, 7}},
    {"a cyrillic word", {"печать(x)"}, SelectWord(0, 2), {0, 0}, {0, 6}},
    {"the run of blanks", {"a   b"}, SelectWord(0, 2), {0, 1}, {0, 4}},
    {"one other character", {"a:=b"}, SelectWord(0, 1), {0, 1}, {0, 2}},
    {"past the line's end: the word before", {"abc", "x"}, SelectWord(0, 9), {0, 0}, {0, 3}},
    {"an empty line", {"", "x"}, SelectWord(0, 0), {0, 0}, {0, 0}},
    {"a line with its line end", {"ab", "cd", "ef"}, SelectLine(1), {1, 0}, {2, 0}},
    {"the last line to its end", {"ab", "cd"}, SelectLine(1), {1, 0}, {1, 2}},
    {"a line past the text: the last", {"ab", "cd"}, SelectLine(7), {1, 0}, {1, 2}},
    {"to a line", {"ab", "cd", "ef"}, GoToLine(2), {2, 0}, {2, 0}},
    {"to a line past the text: the last", {"ab", "cd", "ef"}, GoToLine(99), {2, 0}, {2, 0}},
    {"to a line before the text: the first", {"ab", "cd", "ef"}, GoToLine(-4), {0, 0}, {0, 0}},
};
// clang-format on

TEST(EditModelSearch, WordLineAndLineNumberSelections) {
    for (const CSelectCase& c : kSelectCases) {
        SCOPED_TRACE(c.name);
        CEditor editor(CpLines(c.before), {1, 1}, {1, 1});
        editor.Run({c.step});
        EXPECT_EQ(editor.model.GetAnchor(), c.anchorAfter);
        EXPECT_EQ(editor.model.GetCaret(), c.caretAfter);
    }
}

// A selection inside one line is the seed itself; one over two lines gives none. Without a
// selection the word touching the caret is taken: column 6, just after the last letter of
// "печать", still gives that word, column 7 gives "x", and column 9, between ")" and the blank,
// touches no word and gives an empty seed.
TEST(EditModelSearch, TheSeedIsTheSelectionInALineOrTheWordAtTheCaret) {
    const struct {
        TextPos anchor, caret;
        const char* seed;
    } cases[] = {
        {{0, 3}, {0, 6}, "ать"}, {{0, 3}, {0, 3}, "печать"}, {{0, 6}, {0, 6}, "печать"},
        {{0, 7}, {0, 7}, "x"},   {{0, 9}, {0, 9}, ""},       {{0, 2}, {1, 1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        CEditor editor({Cp("печать(x) "), "y"}, c.anchor, c.caret);
        EXPECT_EQ(editor.model.GetSearchSeed(), Cp(c.seed));
    }
}
} // namespace
