// The edit model without a window: each row starts from a text with its anchor and caret, runs
// keys, typed bytes and clipboard edits, and expects the text, the anchor and the caret, or what
// the model said it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditSteps.h"

namespace {
using namespace editsteps;

const Lines kTen = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// clang-format off
const CEditCase kCases[] = {
    // Moving keys.
    {"left moves one column", {"abc"}, {0, 2}, {0, 2}, {K(EditKey::Left)},
     {"abc"}, {0, 1}, {0, 1}},
    {"left at column 0 goes to the end of the previous line", {"abc", "d"}, {1, 0}, {1, 0},
     {K(EditKey::Left)}, {"abc", "d"}, {0, 3}, {0, 3}},
    {"left at the start of the text keeps the selection", {"abc"}, {0, 2}, {0, 0},
     {K(EditKey::Left)}, {"abc"}, {0, 2}, {0, 0}},
    {"right moves one column", {"abc"}, {0, 1}, {0, 1}, {K(EditKey::Right)},
     {"abc"}, {0, 2}, {0, 2}},
    {"right at the end of a line goes to the next", {"abc", "d"}, {0, 3}, {0, 3},
     {K(EditKey::Right)}, {"abc", "d"}, {1, 0}, {1, 0}},
    {"right at the end of the text keeps the selection", {"abc"}, {0, 1}, {0, 3},
     {K(EditKey::Right)}, {"abc"}, {0, 1}, {0, 3}},
    {"up keeps the column", {"abcd", "abcdef"}, {1, 3}, {1, 3}, {K(EditKey::Up)},
     {"abcd", "abcdef"}, {0, 3}, {0, 3}},
    {"up to a short line and down again loses the column", {"abc", "abcdefgh"}, {1, 6}, {1, 6},
     {K(EditKey::Up), K(EditKey::Down)}, {"abc", "abcdefgh"}, {1, 3}, {1, 3}},
    {"up on the first line keeps the selection", {"abc"}, {0, 0}, {0, 2}, {K(EditKey::Up)},
     {"abc"}, {0, 0}, {0, 2}},
    {"down to a shorter line", {"abcd", "ab"}, {0, 4}, {0, 4}, {K(EditKey::Down)},
     {"abcd", "ab"}, {1, 2}, {1, 2}},
    {"down on the last line does nothing", {"ab", "cd"}, {1, 1}, {1, 1}, {K(EditKey::Down)},
     {"ab", "cd"}, {1, 1}, {1, 1}},
    {"home and end", {"abc", "defg"}, {1, 1}, {1, 1},
     {K(EditKey::LineEnd), Shift(EditKey::LineStart)}, {"abc", "defg"}, {1, 4}, {1, 0}},
    {"ctrl+end and ctrl+home", {"abc", "defg"}, {0, 1}, {0, 1},
     {K(EditKey::TextEnd), Shift(EditKey::TextStart)}, {"abc", "defg"}, {1, 4}, {0, 0}},
    {"page up by a page", kTen, {5, 1}, {5, 1}, {K(EditKey::PageUp)},
     kTen, {2, 1}, {2, 1}},
    {"page up from the first page goes to the first line", kTen, {3, 1}, {3, 1},
     {K(EditKey::PageUp)}, kTen, {0, 1}, {0, 1}},
    {"page down by a page", kTen, {5, 0}, {5, 0}, {K(EditKey::PageDown)},
     kTen, {8, 0}, {8, 0}},
    {"page down past the last line goes to the last line", kTen, {6, 1}, {6, 1},
     {K(EditKey::PageDown)}, kTen, {9, 1}, {9, 1}},
    {"page down keeps the column inside the line", {"abcdef", "a", "b", "c", "d"}, {0, 5},
     {0, 5}, {K(EditKey::PageDown)}, {"abcdef", "a", "b", "c", "d"}, {3, 1}, {3, 1}},
    {"shift+page up selects", kTen, {5, 1}, {5, 1}, {Shift(EditKey::PageUp)},
     kTen, {5, 1}, {2, 1}},
    {"shift+right selects, left moves the caret alone", {"ab"}, {0, 0}, {0, 0},
     {Shift(EditKey::Right), K(EditKey::Left)}, {"ab"}, {0, 0}, {0, 0}},
    {"a move without shift leaves from the caret", {"abcdef"}, {0, 1}, {0, 4},
     {K(EditKey::Right)}, {"abcdef"}, {0, 5}, {0, 5}},
    // Word moves: a word, a run of blanks or a run of other characters at a time.
    {"word right goes past the word and the blanks", {"print(x + 1)"}, {0, 0}, {0, 0},
     {K(EditKey::WordRight)}, {"print(x + 1)"}, {0, 5}, {0, 5}},
    {"word right over operators and blanks, one run at a time", {"a  := b"}, {0, 1}, {0, 1},
     {K(EditKey::WordRight), K(EditKey::WordRight)}, {"a  := b"}, {0, 6}, {0, 6}},
    {"word right at a line's end goes to the next line", {"ab", "cd"}, {0, 2}, {0, 2},
     {K(EditKey::WordRight)}, {"ab", "cd"}, {1, 0}, {1, 0}},
    {"word right at the end of the text does nothing", {"ab"}, {0, 1}, {0, 2},
     {K(EditKey::WordRight)}, {"ab"}, {0, 1}, {0, 2}},
    {"word left goes to the start of the word", {"while go x"}, {0, 7}, {0, 7},
     {K(EditKey::WordLeft)}, {"while go x"}, {0, 6}, {0, 6}},
    {"word left over blanks to the word before", {"loop   till"}, {0, 7}, {0, 7},
     {K(EditKey::WordLeft)}, {"loop   till"}, {0, 0}, {0, 0}},
    {"word left at a line's start goes to the end of the line before", {"ab", "cd"}, {1, 0},
     {1, 0}, {K(EditKey::WordLeft)}, {"ab", "cd"}, {0, 2}, {0, 2}},
    {"word left at the start of the text does nothing", {"ab"}, {0, 2}, {0, 0},
     {K(EditKey::WordLeft)}, {"ab"}, {0, 2}, {0, 0}},
    {"shift with word moves selects", {"one two three"}, {0, 0}, {0, 0},
     {Shift(EditKey::WordRight), Shift(EditKey::WordRight)}, {"one two three"}, {0, 0}, {0, 8}},
    {"shift+word left from the end selects the last word", {"one two"}, {0, 7}, {0, 7},
     {Shift(EditKey::WordLeft)}, {"one two"}, {0, 7}, {0, 4}},
    {"shift+left at column 0 selects the line end", {"ab", "cd"}, {1, 1}, {1, 1},
     {Shift(EditKey::Left), Shift(EditKey::Left)}, {"ab", "cd"}, {1, 1}, {0, 2}},

    // The caret's clamping.
    {"a line before the first is the start of the text", {"abc", "de"}, {1, 1}, {1, 1},
     {Move(-1, 2)}, {"abc", "de"}, {0, 0}, {0, 0}},
    {"a line after the last is the end of the text", {"abc", "de"}, {0, 1}, {0, 1},
     {Move(5, 0)}, {"abc", "de"}, {1, 2}, {1, 2}},
    {"a column before the line is its start", {"abc", "de"}, {1, 1}, {1, 1}, {Move(0, -3)},
     {"abc", "de"}, {0, 0}, {0, 0}},
    {"a column after the line is its end", {"abc", "de"}, {1, 1}, {1, 1}, {Move(0, 9)},
     {"abc", "de"}, {0, 3}, {0, 3}},
    {"an extending move keeps the anchor", {"abc", "de"}, {0, 1}, {0, 1}, {Move(9, 9, true)},
     {"abc", "de"}, {0, 1}, {1, 2}},
    {"moving onto the caret keeps the selection", {"abcdef"}, {0, 1}, {0, 4}, {Move(0, 4)},
     {"abcdef"}, {0, 1}, {0, 4}},
    {"a move clamped onto the caret keeps the selection", {"abcdef"}, {0, 1}, {0, 6},
     {Move(0, 99)}, {"abcdef"}, {0, 1}, {0, 6}},

    // Delete and Backspace.
    {"delete removes the character at the caret", {"abc"}, {0, 1}, {0, 1},
     {K(EditKey::Delete)}, {"ac"}, {0, 1}, {0, 1}},
    {"delete at the start of the first line", {"ab", "cd"}, {0, 0}, {0, 0},
     {K(EditKey::Delete)}, {"b", "cd"}, {0, 0}, {0, 0}},
    {"delete at the end of a line joins the next", {"ab", "cd"}, {0, 2}, {0, 2},
     {K(EditKey::Delete)}, {"abcd"}, {0, 2}, {0, 2}},
    {"delete at the end of the text changes nothing", {"ab"}, {0, 2}, {0, 2},
     {K(EditKey::Delete)}, {"ab"}, {0, 2}, {0, 2}},
    {"delete removes a selection over lines and nothing more", {"abcd", "ef", "gh"}, {0, 2},
     {2, 1}, {K(EditKey::Delete)}, {"abh"}, {0, 2}, {0, 2}},
    {"backspace removes the character before", {"abc"}, {0, 2}, {0, 2},
     {K(EditKey::Backspace)}, {"ac"}, {0, 1}, {0, 1}},
    {"backspace at column 0 joins with the line above", {"ab", "cd"}, {1, 0}, {1, 0},
     {K(EditKey::Backspace)}, {"abcd"}, {0, 2}, {0, 2}},
    {"backspace at the start of the last line", {"a", "b", "c"}, {2, 0}, {2, 0},
     {K(EditKey::Backspace)}, {"a", "bc"}, {1, 1}, {1, 1}},
    {"backspace at the start of the text removes nothing", {"ab"}, {0, 0}, {0, 0},
     {K(EditKey::Backspace)}, {"ab"}, {0, 0}, {0, 0}},
    {"backspace over a selection removes it and the character before", {"abcdef"}, {0, 4},
     {0, 2}, {K(EditKey::Backspace)}, {"aef"}, {0, 1}, {0, 1}},
    {"backspace over a selection from column 0 joins the lines", {"ab", "cdef"}, {1, 0}, {1, 2},
     {K(EditKey::Backspace)}, {"abef"}, {0, 2}, {0, 2}},

    // Tab and Enter.
    {"tab inserts four spaces", {"ab"}, {0, 1}, {0, 1}, {K(EditKey::Tab)},
     {"a    b"}, {0, 5}, {0, 5}},
    {"tab replaces the selection", {"abcd"}, {0, 1}, {0, 3}, {K(EditKey::Tab)},
     {"a    d"}, {0, 5}, {0, 5}},
    {"enter splits the line", {"abcd"}, {0, 2}, {0, 2}, {K(EditKey::Enter)},
     {"ab", "cd"}, {1, 0}, {1, 0}},
    {"enter keeps the indentation of the upper line", {"    abc"}, {0, 6}, {0, 6},
     {K(EditKey::Enter)}, {"    ab", "    c"}, {1, 4}, {1, 4}},
    {"enter inside the indentation indents by what stays above", {"    x"}, {0, 2}, {0, 2},
     {K(EditKey::Enter)}, {"  ", "    x"}, {1, 2}, {1, 2}},
    {"enter after a line of spaces only", {"   "}, {0, 3}, {0, 3}, {K(EditKey::Enter)},
     {"   ", "   "}, {1, 3}, {1, 3}},
    {"enter at column 0 indents nothing", {"  ab"}, {0, 0}, {0, 0}, {K(EditKey::Enter)},
     {"", "  ab"}, {1, 0}, {1, 0}},
    {"a tab in the text is no indentation", {"\tx"}, {0, 2}, {0, 2}, {K(EditKey::Enter)},
     {"\tx", ""}, {1, 0}, {1, 0}},
    {"enter over a selection indents by what stays above", {"  abcd"}, {0, 3}, {0, 5},
     {K(EditKey::Enter)}, {"  a", "  d"}, {1, 2}, {1, 2}},
    {"enter at the end of the last line adds a line", {"a", "b"}, {1, 1}, {1, 1},
     {K(EditKey::Enter)}, {"a", "b", ""}, {2, 0}, {2, 0}},

    // Typed bytes.
    {"typing inserts at the caret", {"ac"}, {0, 1}, {0, 1}, {T("b")}, {"abc"}, {0, 2}, {0, 2}},
    {"typing at the end of the last line", {"a", "b"}, {1, 1}, {1, 1}, {T("cd")},
     {"a", "bcd"}, {1, 3}, {1, 3}},
    {"typing over a selection replaces it", {"abcdef"}, {0, 1}, {0, 4}, {T("x")},
     {"axef"}, {0, 2}, {0, 2}},
    {"typing over a backward selection across lines", {"abc", "def"}, {1, 1}, {0, 1},
     {T("x")}, {"axef"}, {0, 2}, {0, 2}},
    {"typed control bytes go in as they are", {""}, {0, 0}, {0, 0}, {T("\r\n\t\x02")},
     {"\r\n\t\x02"}, {0, 4}, {0, 4}},

    // Select all.
    {"select all: the anchor at the end, the caret at the start", {"abc", "de"}, {0, 1}, {0, 1},
     {kSelectAll}, {"abc", "de"}, {1, 2}, {0, 0}},
    {"select all on one empty line does nothing", {""}, {0, 0}, {0, 0}, {kSelectAll},
     {""}, {0, 0}, {0, 0}},
    {"typing after select all replaces the whole text", {"abc", "de"}, {0, 1}, {0, 1},
     {kSelectAll, T("x")}, {"x"}, {0, 1}, {0, 1}},

    // The clipboard's side.
    {"cut takes a backward selection out", {"abcd", "ef"}, {1, 1}, {0, 2}, {kCut},
     {"abf"}, {0, 2}, {0, 2}, "cd\r\ne"},
    {"cut without a selection takes nothing", {"ab"}, {0, 1}, {0, 1}, {kCut},
     {"ab"}, {0, 1}, {0, 1}, ""},
    {"cut of whole lines", {"a", "b", "c"}, {0, 0}, {2, 0}, {kCut},
     {"c"}, {0, 0}, {0, 0}, "a\r\nb\r\n"},
    {"paste inserts at the caret and ends after it", {"ab"}, {0, 1}, {0, 1}, {Paste("x\r\ny")},
     {"ax", "yb"}, {1, 1}, {1, 1}},
    {"paste replaces the selection", {"abcdef"}, {0, 1}, {0, 5}, {Paste("XY")},
     {"aXYf"}, {0, 3}, {0, 3}},
    {"paste turns a tab into four spaces", {"ab"}, {0, 1}, {0, 1}, {Paste("x\ty")},
     {"ax    yb"}, {0, 7}, {0, 7}},
    {"paste: a lone CR ends a line, a lone LF is a byte", {"ab"}, {0, 1}, {0, 1},
     {Paste("x\ry\nz")}, {"ax", "y\nzb"}, {1, 3}, {1, 3}},
    {"paste stops at a NUL", {"ab"}, {0, 1}, {0, 1}, {Paste(std::string("x\0y", 3))},
     {"axb"}, {0, 2}, {0, 2}},
    {"pasting nothing takes out the selection", {"abcd"}, {0, 1}, {0, 3}, {Paste("")},
     {"ad"}, {0, 1}, {0, 1}},
    {"paste of a line end at the end of the text", {"ab"}, {0, 2}, {0, 2}, {Paste("\r\n")},
     {"ab", ""}, {1, 0}, {1, 0}},
    {"cut and paste back", {"abcd", "ef"}, {0, 1}, {1, 1}, {kCut, Paste("\r\n"), Paste("xy")},
     {"a", "xyf"}, {1, 2}, {1, 2}, "bcd\r\ne"},
    {"deleting a selection", {"abcd", "ef"}, {1, 1}, {0, 1}, {kDeleteSelection},
     {"af"}, {0, 1}, {0, 1}},
};
// clang-format on

TEST(EditModel, KeysEditsAndTheClipboard) {
    // Some rows rest on less obvious rules. Backspace over a selection removes it and one
    // character more: "abcdef" with "cd" selected becomes "aef". Enter copies the spaces that
    // begin the part left above: four spaces and "x", split at column 2, give a line of two
    // spaces, then four spaces and "x", with the caret at (1, 2). A key that cannot move the caret
    // keeps the selection. Pasted text is translated: CR LF or a lone CR ends a line, a tab
    // becomes four spaces, a NUL ends the text; typed bytes go in unchanged.
    for (const CEditCase& c : kCases)
        ExpectRow(c);
}

// A CR LF stands for each line boundary inside the selection, not for each line: from (0, 0) to
// (2, 0) in "a", "", "" two boundaries are crossed, which gives "a" and two line ends. The order
// of anchor and caret does not matter: from (2, 1) back to (0, 2) the text still reads forwards.
TEST(EditModel, SelectedTextHasCrLfBetweenLines) {
    const struct {
        Lines lines;
        TextPos anchor, caret;
        std::string text;
    } cases[] = {
        {{"abcd"}, {0, 1}, {0, 3}, "bc"},
        {{"abc", "de", "fg"}, {2, 1}, {0, 2}, "c\r\nde\r\nf"},
        {{"abc"}, {0, 2}, {0, 2}, ""},
        {{"a", "", ""}, {0, 0}, {2, 0}, "a\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CEditor editor(c.lines, c.anchor, c.caret);
        EXPECT_EQ(editor.model.GetSelectedText(), c.text);
        EXPECT_EQ(editor.GetLines(), c.lines); // copying changes nothing
    }
}

// What the model says it changed, from which the view repaints and marks the document.
TEST(EditModel, EveryOperationTellsWhatChanged) {
    // Seven lines of five characters, so column 5 is a line's end: Delete at (2, 5) joins two
    // lines, while at (6, 5), the end of the text, it finds nothing to remove.
    const Lines text = {"line0", "line1", "line2", "line3", "line4", "line5", "line6"};
    const struct {
        const char* name;
        TextPos anchor, caret;
        Steps steps;
        // edited tells that an editing command ran, textChanged that it altered the text: Delete
        // at the end of the text sets only the first. linesMoved is set in the rows where the
        // number of lines changes. caretMoved and selectionChanged are independent: deleting a
        // backward selection from (3, 2) to (1, 1) leaves the caret where it stood and only ends
        // the selection, while deleting the forward one moves the caret too.
        bool edited, textChanged, linesMoved, caretMoved, selectionChanged;
        int32_t firstLine, lastLine;
    } cases[] = {
        // clang-format off
        {"a plain move", {1, 1}, {1, 1}, {K(EditKey::Right)}, 0, 0, 0, 1, 0, 0, -1},
        {"a move to where the caret stands", {1, 1}, {1, 1}, {Move(1, 1)}, 0, 0, 0, 0, 0, 0, -1},
        {"a key that cannot move", {0, 0}, {0, 0}, {K(EditKey::Up)}, 0, 0, 0, 0, 0, 0, -1},
        {"extending down", {1, 1}, {1, 1}, {Shift(EditKey::Down), Shift(EditKey::Down)},
         0, 0, 0, 1, 1, 1, 3},
        {"shrinking a selection at its end", {1, 0}, {4, 2}, {Shift(EditKey::Up)},
         0, 0, 0, 1, 1, 3, 4},
        {"moving the caret of a backward selection", {4, 0}, {1, 2}, {Shift(EditKey::Down)},
         0, 0, 0, 1, 1, 1, 2},
        {"collapsing a selection", {1, 0}, {3, 2}, {Move(5, 0)}, 0, 0, 0, 1, 1, 1, 3},
        {"select all, the caret already at the start", {0, 0}, {0, 0}, {kSelectAll},
         0, 0, 0, 1, 1, 0, 6},
        {"copying", {0, 0}, {2, 0}, {}, 0, 0, 0, 0, 0, 0, -1},
        {"typing", {2, 1}, {2, 1}, {T("x")}, 1, 1, 0, 1, 0, 2, 2},
        {"enter", {2, 1}, {2, 1}, {K(EditKey::Enter)}, 1, 1, 1, 1, 0, 2, 3},
        {"backspace joining", {2, 0}, {2, 0}, {K(EditKey::Backspace)}, 1, 1, 1, 1, 0, 1, 1},
        {"delete joining", {2, 5}, {2, 5}, {K(EditKey::Delete)}, 1, 1, 1, 0, 0, 2, 2},
        {"delete at the end of the text", {6, 5}, {6, 5}, {K(EditKey::Delete)},
         1, 0, 0, 0, 0, 0, -1},
        {"backspace at the start of the text", {0, 0}, {0, 0}, {K(EditKey::Backspace)},
         1, 0, 0, 0, 0, 0, -1},
        {"cut without a selection", {2, 2}, {2, 2}, {kCut}, 1, 0, 0, 0, 0, 0, -1},
        {"deleting a backward selection", {3, 2}, {1, 1}, {kDeleteSelection},
         1, 1, 1, 0, 1, 1, 3},
        {"deleting a forward selection", {1, 1}, {3, 2}, {kDeleteSelection},
         1, 1, 1, 1, 1, 1, 3},
        {"pasting lines", {2, 1}, {2, 1}, {Paste("a\r\nb\r\nc")}, 1, 1, 1, 1, 0, 2, 4},
        {"pasting nothing", {2, 1}, {2, 1}, {Paste("")}, 1, 0, 0, 0, 0, 0, -1},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new editor, since the steps change its text, caret and selection; the
        // common starting text stays as it is.
        CEditor editor(text, c.anchor, c.caret);
        const CEditChange change = editor.Run(c.steps);
        EXPECT_EQ(change.edited, c.edited);
        EXPECT_EQ(change.textChanged, c.textChanged);
        EXPECT_EQ(change.linesMoved, c.linesMoved);
        EXPECT_EQ(change.caretMoved, c.caretMoved);
        EXPECT_EQ(change.selectionChanged, c.selectionChanged);
        // Both ends are compared even when no line changed, so an empty range must be exactly 0 to
        // -1, not merely one whose last line comes before its first.
        EXPECT_EQ(change.firstLine, c.firstLine);
        EXPECT_EQ(change.lastLine, c.lastLine);
    }
}

// On a text with content, select-all reports caretMoved even if the caret is already at the start,
// as a row above expects. Here the start and the end of the text are one place, so there is
// nothing to select and neither the flags nor the range may report anything.
TEST(EditModel, SelectAllOnAnEmptyTextChangesNothing) {
    CEditor editor({""}, {0, 0}, {0, 0});
    const CEditChange change = editor.model.SelectAll();
    EXPECT_FALSE(change.caretMoved || change.selectionChanged || change.HasLines());
}

// Two views over one text: each has its own caret and selection, and sees the other's edits.
TEST(EditModel, ModelsShareTheTextTheyAreGiven) {
    // The document is declared before the two models that work on it, so it is destroyed after
    // them.
    CTextDocument text(BufferOf({"abc", "def"}));
    CEditModel first(text);
    CEditModel second(text);
    // With false the anchor and the caret go to the place together; the next call, with true,
    // moves the caret alone and so selects "ef", columns 1 to 3.
    second.MoveCaret({1, 1}, false);
    second.MoveCaret({1, 3}, true);
    first.MoveCaret({0, 3}, false);
    first.Type('x');
    EXPECT_EQ(LinesOf(text.GetBuffer()), (Lines{"abcx", "def"}));
    EXPECT_EQ(first.GetCaret(), (TextPos{0, 4}));
    EXPECT_EQ(second.GetSelectedText(), "ef");
    // Typing replaces the second model's own selection: "ef" goes and "y" comes, so "def" becomes
    // "dy". The first model's caret is on the other line and stays at (0, 4).
    second.Type('y');
    // This time the text is read through the first model, which must show the edit made through
    // the second; the earlier check read the document itself.
    EXPECT_EQ(LinesOf(first.GetBuffer()), (Lines{"abcx", "dy"}));
    EXPECT_EQ(first.GetCaret(), (TextPos{0, 4}));
}

TEST(EditModel, ResetPutsCaretAndAnchorAtTheStart) {
    // The anchor and the caret start at different places, both away from (0, 0), so the reset has
    // to move both and end a selection; from a caret already at the start the two flags would
    // prove nothing.
    CEditor editor({"abc", "de"}, {0, 1}, {1, 2});
    const CEditChange change = editor.model.Reset();
    EXPECT_EQ(editor.model.GetAnchor(), (TextPos{0, 0}));
    EXPECT_EQ(editor.model.GetCaret(), (TextPos{0, 0}));
    EXPECT_TRUE(change.caretMoved && change.selectionChanged);
    // A reset moves the places without editing the text, so it must not be reported as an edit.
    EXPECT_FALSE(change.edited);
}

} // namespace
