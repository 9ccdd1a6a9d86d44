// Undo and redo through the edit model: every edit is taken back and made again, a run of typing
// (or of Backspace, or of Delete) in one place is one step, and the caret and the selection go
// back to where they were. Rows start from a text with its anchor and caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditSteps.h"
#include "text/Cp1251.h"

namespace {
using namespace editsteps;

// The rows of both tables use this query while the tables are being built, and globals of one
// source file are built from top to bottom, so it has to stay above them.
const CSearchQuery kA{"a"};

// A row gives the start and the edits but not the text they lead to. The test notes that down
// after running them, so the step count is the only result stated here; the rows of kHistoryCases
// spell out their results.
struct CStepsCase {
    const char* name;
    Lines before;
    // Positions are line, then column, counted from 0. Equal ones mean that nothing is selected,
    // and the anchor may lie behind the caret: {0, 4} with {0, 2} in "abcdef" is "cd" selected
    // backwards, a direction that undo has to bring back too.
    TextPos anchor, caret;
    Steps edits;
    // Has to be exact, as the test undoes this many times and then expects an empty history. Moves
    // make no step: the mix has nine edits, two of them moves, and so 7. Edits that leave the text
    // as it was give 0.
    int steps; // of the history the edits make
};

// clang-format off
const CStepsCase kStepCases[] = {
    {"a word typed", {"ab"}, {0, 1}, {0, 1}, {T("xyz")}, 1},
    {"two words typed: a new word begins a step", {""}, {0, 0}, {0, 0}, {T("abc def")}, 2},
    {"cyrillic words are words", {""}, {0, 0}, {0, 0},
     {T(cp1251::FromUtf8("привет, Ёлка"))}, 2},
    {"typing on after a pause of a second", {""}, {0, 0}, {0, 0},
     {T("ab"), Wait(1000), T("cd")}, 2},
    {"typing on within the second", {""}, {0, 0}, {0, 0},
     {T("ab"), Wait(999), T("cd")}, 1},
    {"typing after the caret moved", {"xy"}, {0, 0}, {0, 0},
     {T("ab"), K(EditKey::Right), T("c")}, 2},
    {"typing after the caret went away and back", {"xy"}, {0, 0}, {0, 0},
     {T("ab"), K(EditKey::Left), K(EditKey::Right), T("c")}, 2},
    {"typing over a selection", {"abcdef"}, {0, 1}, {0, 4}, {T("xy")}, 1},
    {"enter with its indentation", {"    abc"}, {0, 6}, {0, 6}, {K(EditKey::Enter)}, 1},
    {"enter, then typing", {"    abc"}, {0, 6}, {0, 6}, {K(EditKey::Enter), T("x")}, 2},
    {"typing, then enter", {""}, {0, 0}, {0, 0}, {T("x"), K(EditKey::Enter)}, 2},
    {"a run of backspace", {"abcdef"}, {0, 6}, {0, 6},
     {K(EditKey::Backspace), K(EditKey::Backspace), K(EditKey::Backspace)}, 1},
    {"backspace joining lines", {"ab", "cd"}, {1, 0}, {1, 0}, {K(EditKey::Backspace)}, 1},
    {"a run of backspace across a line end", {"ab", "cd"}, {1, 1}, {1, 1},
     {K(EditKey::Backspace), K(EditKey::Backspace), K(EditKey::Backspace)}, 1},
    {"a run of delete across a line end", {"ab", "cd"}, {0, 1}, {0, 1},
     {K(EditKey::Delete), K(EditKey::Delete), K(EditKey::Delete)}, 1},
    {"delete, then backspace", {"abcd"}, {0, 2}, {0, 2},
     {K(EditKey::Delete), K(EditKey::Backspace)}, 2},
    {"typing, then backspace", {""}, {0, 0}, {0, 0}, {T("ab"), K(EditKey::Backspace)}, 2},
    {"backspace over a selection", {"abcdef"}, {0, 4}, {0, 2}, {K(EditKey::Backspace)}, 1},
    {"delete of a selection over lines", {"abcd", "ef", "gh"}, {0, 2}, {2, 1},
     {K(EditKey::Delete)}, 1},
    {"tab", {"ab"}, {0, 1}, {0, 1}, {K(EditKey::Tab)}, 1},
    {"two tabs", {"ab"}, {0, 1}, {0, 1}, {K(EditKey::Tab), K(EditKey::Tab)}, 2},
    {"tab over a selection", {"abcd"}, {0, 1}, {0, 3}, {K(EditKey::Tab)}, 1},
    {"cut", {"abcd", "ef"}, {1, 1}, {0, 2}, {kCut}, 1},
    {"paste of lines over a selection", {"abcdef"}, {0, 1}, {0, 5}, {Paste("x\r\ny\tz")}, 1},
    {"two pastes", {"ab"}, {0, 1}, {0, 1}, {Paste("x"), Paste("y")}, 2},
    {"typing over everything selected", {"abc", "de"}, {1, 2}, {0, 0}, {T("xy")}, 1},
    {"deleting a selection", {"abcd", "ef"}, {1, 1}, {0, 1}, {kDeleteSelection}, 1},
    {"replace all", {"a b a", "ba"}, {0, 0}, {0, 0}, {ReplaceAll(kA, "xyz")}, 1},
    {"backspace at the start of the text is no step", {"ab"}, {0, 0}, {0, 0},
     {K(EditKey::Backspace)}, 0},
    {"delete at the end, pasting and cutting nothing are no steps", {"ab"}, {0, 2}, {0, 2},
     {K(EditKey::Delete), Paste(""), kCut}, 0},
    {"typed control bytes, a CR and a LF among them, stay in their line", {"ab"}, {0, 1},
     {0, 1}, {T("\r\n\t\x02")}, 1},
    {"a replacement making a CR LF within a line", {"a\nb"}, {0, 0}, {0, 0},
     {ReplaceAll({"a"}, "\r"), T("x")}, 2},
    {"a mix", {""}, {0, 0}, {0, 0},
     {T("ab"), K(EditKey::Enter), Paste("x\r\ny"), K(EditKey::Backspace), K(EditKey::Tab),
      Move(0, 1), K(EditKey::Delete), Move(0, 0, true), kCut}, 7},
};
// clang-format on

// Undoing every step gives back the text, the anchor and the caret of the start; redoing every
// step gives the text, the anchor and the caret the edits left.
TEST(EditModelUndo, EveryEditIsTakenBackAndMadeAgain) {
    for (const CStepsCase& c : kStepCases) {
        SCOPED_TRACE(c.name);
        CEditor editor(c.before, c.anchor, c.caret);
        editor.Run(c.edits);
        // Noted before the first undo, which changes the text and may move the caret; the redos at
        // the end are measured against these three.
        const Lines edited = editor.GetLines();
        const TextPos anchor = editor.model.GetAnchor(), caret = editor.model.GetCaret();
        for (int i = 0; i < c.steps; ++i) {
            // A failed ASSERT leaves the whole test, rows still to come included. A step count
            // that is too high stops here.
            ASSERT_TRUE(editor.model.CanUndo());
            EXPECT_TRUE(editor.model.Undo().edited);
        }
        // A step count that is too low shows here: with 1 for "abc def", the step that typed "abc
        // " would still be there to undo. The further undo has to report no edit, and the checks
        // after it show that it moved nothing either.
        EXPECT_FALSE(editor.model.CanUndo());
        EXPECT_FALSE(editor.model.Undo().edited);
        // Compared as lines, not as joined text, so that a line holding the bytes CR LF does not
        // pass for two. One row makes such a line: in "a\nb" the "a" becomes "\r", which leaves
        // "\r\nb" as a single line.
        EXPECT_EQ(editor.GetLines(), c.before);
        EXPECT_EQ(editor.model.GetAnchor(), c.anchor);
        EXPECT_EQ(editor.model.GetCaret(), c.caret);
        // All steps now lie ahead, so the same number of redos has to reach the end of the
        // history, and one more has to do nothing.
        for (int i = 0; i < c.steps; ++i) {
            ASSERT_TRUE(editor.model.CanRedo());
            editor.model.Redo();
        }
        EXPECT_FALSE(editor.model.CanRedo());
        EXPECT_FALSE(editor.model.Redo().edited);
        EXPECT_EQ(editor.GetLines(), edited);
        EXPECT_EQ(editor.model.GetAnchor(), anchor);
        EXPECT_EQ(editor.model.GetCaret(), caret);
    }
}

// Edits, undos and redos.
// clang-format off
const CEditCase kHistoryCases[] = {
    {"undo takes back the last word", {""}, {0, 0}, {0, 0}, {T("abc def"), kUndo},
     {"abc "}, {0, 4}, {0, 4}},
    {"redo types it again", {""}, {0, 0}, {0, 0}, {T("abc def"), kUndo, kRedo},
     {"abc def"}, {0, 7}, {0, 7}},
    {"undo of typing over a backward selection selects it again", {"abcdef"}, {0, 4}, {0, 1},
     {T("xy"), kUndo}, {"abcdef"}, {0, 4}, {0, 1}},
    {"undo of a paste over a selection", {"abcdef"}, {0, 1}, {0, 5},
     {Paste("x\r\ny"), kUndo}, {"abcdef"}, {0, 1}, {0, 5}},
    {"redo of a paste ends after it", {"abcdef"}, {0, 1}, {0, 5},
     {Paste("x\r\ny"), kUndo, kRedo}, {"ax", "yf"}, {1, 1}, {1, 1}},
    {"undo of a cut of whole lines", {"a", "b", "c"}, {0, 0}, {2, 0}, {kCut, kUndo},
     {"a", "b", "c"}, {0, 0}, {2, 0}, "a\r\nb\r\n"},
    {"undo of enter joins the lines and takes the indentation", {"    abc"}, {0, 6}, {0, 6},
     {K(EditKey::Enter), kUndo}, {"    abc"}, {0, 6}, {0, 6}},
    {"undo of a backspace run across lines", {"ab", "cd"}, {1, 1}, {1, 1},
     {K(EditKey::Backspace), K(EditKey::Backspace), K(EditKey::Backspace), kUndo},
     {"ab", "cd"}, {1, 1}, {1, 1}},
    {"redo of a delete run", {"ab", "cd"}, {0, 1}, {0, 1},
     {K(EditKey::Delete), K(EditKey::Delete), K(EditKey::Delete), kUndo, kRedo},
     {"ad"}, {0, 1}, {0, 1}},
    {"undo of a tab", {"ab"}, {0, 1}, {0, 1}, {K(EditKey::Tab), K(EditKey::Tab), kUndo},
     {"a    b"}, {0, 5}, {0, 5}},
    {"undo of replace all puts the caret back", {"a b a", "ba"}, {0, 3}, {0, 3},
     {ReplaceAll(kA, "xyz"), kUndo}, {"a b a", "ba"}, {0, 3}, {0, 3}, "", 3},
    {"redo of replace all puts the caret at its first replacement", {"a b a", "ba"}, {0, 3},
     {0, 3}, {ReplaceAll(kA, "xyz"), kUndo, kRedo}, {"xyz b xyz", "bxyz"}, {0, 0}, {0, 0}, "", 3},
    {"a replace selects the next match", {"a b a"}, {0, 0}, {0, 1},
     {Replace(kA, "QQ")}, {"QQ b a"}, {0, 5}, {0, 6}},
    {"undo of a replace selects the match again", {"a b a"}, {0, 0}, {0, 1},
     {Replace(kA, "QQ"), kUndo}, {"a b a"}, {0, 0}, {0, 1}},
    {"redo of a replace ends after the replacement", {"a b a"}, {0, 0}, {0, 1},
     {Replace(kA, "QQ"), kUndo, kRedo}, {"QQ b a"}, {0, 2}, {0, 2}},
    {"a replace without a selected match only finds", {"a b a"}, {0, 1}, {0, 1},
     {Replace(kA, "QQ"), kUndo}, {"a b a"}, {0, 4}, {0, 5}},
    {"undo after the caret moved on puts it back", {"abc"}, {0, 3}, {0, 3},
     {T("x"), K(EditKey::TextStart), kUndo}, {"abc"}, {0, 3}, {0, 3}},
    {"two steps undone, one redone", {""}, {0, 0}, {0, 0},
     {T("ab"), Wait(1500), T("cd"), kUndo, kUndo, kRedo}, {"ab"}, {0, 2}, {0, 2}},
    {"an edit after undo: redo has nothing left", {""}, {0, 0}, {0, 0},
     {T("ab"), Wait(1500), T("cd"), kUndo, T("x"), kRedo}, {"abx"}, {0, 3}, {0, 3}},
    {"undo with nothing to undo changes nothing", {"ab"}, {0, 1}, {0, 2}, {kUndo},
     {"ab"}, {0, 1}, {0, 2}},
    {"typing on after an undo is a step of its own", {""}, {0, 0}, {0, 0},
     {T("ab"), kUndo, T("c"), kUndo}, {""}, {0, 0}, {0, 0}},
};
// clang-format on

TEST(EditModelUndo, CaretAndSelectionGoBackAndRedoReplays) {
    // These rows write out where the caret ends, since it may differ from where the edit left it.
    // A replace in "a b a" selects the next match, {0, 5} to {0, 6}, but its redo ends at {0, 2}
    // with nothing selected; the test above, which expects redo to restore the caret the edits
    // left, could not hold such a row.
    for (const CEditCase& c : kHistoryCases)
        ExpectRow(c);
}

// The document's modified mark follows the history back to the state last saved; the compile
// mark is set by every step through it.
TEST(EditModelUndo, TheModifiedMarkFollowsTheHistory) {
    CEditor editor({"ab"}, {0, 2}, {0, 2});
    EXPECT_FALSE(editor.text.IsModified());
    editor.Run({T("c")});
    EXPECT_TRUE(editor.text.IsModified());
    // Puts the saved state between two steps, "c" before it and "d" after it, so that the walk
    // below can leave it and come back from either side.
    editor.text.MarkSaved();
    editor.Run({T("d")}); // a step of its own: the save stopped the run
    EXPECT_TRUE(editor.text.IsModified());
    // The text goes "abc", "ab", "abc", "abcd", "abc". Only "abc" is the saved one, so the mark is
    // off at the first, third and fifth stop and on at the other two.
    const struct {
        CStep step;
        bool modified;
    } walk[] = {{kUndo, false}, {kUndo, true}, {kRedo, false}, {kRedo, true}, {kUndo, false}};
    for (const auto& w : walk) {
        // Cleared before each step, or a mark left by the step before would hide one that failed
        // to set it.
        editor.text.SetModifiedSinceCompile(false);
        editor.Run({w.step});
        EXPECT_EQ(editor.text.IsModified(), w.modified);
        // Expected on the saved text as well: the two marks are independent, and going back to
        // what was saved does not mean going back to what was compiled.
        EXPECT_TRUE(editor.text.IsModifiedSinceCompile());
    }
    // An edit from the saved state: the saved state is left behind for good.
    editor.Run({kUndo, T("x")});
    // The undo went from the saved "abc" to "ab", and typing "x" then dropped the step that could
    // have led back to "abc".
    EXPECT_TRUE(editor.text.IsModified());
    editor.Run({kUndo});
    EXPECT_EQ(editor.GetLines(), Lines{"ab"});
    EXPECT_TRUE(editor.text.IsModified());
    // Gives "abx", which is one step from the start, just as the saved "abc" was. A mark that only
    // compared the number of steps would wrongly take this for the saved state.
    editor.Run({kRedo});
    EXPECT_TRUE(editor.text.IsModified());
}

// Delete at the end of the text finds nothing to remove. It still counts as an edit for the result
// and for both marks, but leaves no step; an undo with an empty history, in contrast, reports no
// edit at all.
TEST(EditModelUndo, AnEditChangingNothingStillMarksTheText) {
    CEditor editor({"ab"}, {0, 2}, {0, 2});
    // Starts the compile mark from a known state, so that the key press must be what sets it.
    editor.text.SetModifiedSinceCompile(false);
    EXPECT_TRUE(editor.model.Press(EditKey::Delete).edited);
    EXPECT_TRUE(editor.text.IsModified());
    EXPECT_TRUE(editor.text.IsModifiedSinceCompile());
    EXPECT_FALSE(editor.model.CanUndo());
}

// A text read into the document starts a history of its own.
TEST(EditModelUndo, ReadingATextEmptiesTheHistory) {
    CEditor editor({"ab"}, {0, 2}, {0, 2});
    // Leaves something on both sides: the pause makes "e" a step of its own, and undoing it keeps
    // "cd" to undo and "e" to redo. Without both, the checks after the reading would prove
    // nothing.
    editor.Run({T("cd"), Wait(2000), T("e"), kUndo});
    ASSERT_TRUE(editor.model.CanUndo() && editor.model.CanRedo());
    std::istringstream file("new\r\ntext");
    // Goes to the document and not through the model, yet the model has to follow: its caret stood
    // at {0, 4} in "abcd" and is expected at the start of the new text.
    editor.text.ReadFrom(file);
    EXPECT_FALSE(editor.model.CanUndo());
    EXPECT_FALSE(editor.model.CanRedo());
    EXPECT_FALSE(editor.text.IsModified());
    EXPECT_EQ(editor.model.GetCaret(), (TextPos{0, 0}));
    EXPECT_EQ(editor.GetLines(), (Lines{"new", "text"}));
}

// One text, two views: a step made in one is undone in the other, which gets the caret of the
// step; the first view's caret moves with the text.
TEST(EditModelUndo, TheHistoryIsTheTextsWhicheverViewUndoes) {
    CTextDocument text(BufferOf({"abc", "def"}));
    CEditModel first(text), second(text);
    first.MoveCaret({0, 3}, false);
    second.MoveCaret({1, 3}, false);
    first.Paste("x\r\ny");
    // The paste at the end of "abc" makes the lines "abcx", "y" and "def". The second caret stays
    // behind the "f" of "def", which is now one line further down.
    EXPECT_EQ(second.GetCaret(), (TextPos{2, 3}));
    int told = 0;
    CEditChange last;
    // Set after the first view's own paste, so the count starts with the undo made in the second
    // view.
    first.SetOuterChangeHook([&](const CEditChange& change) {
        ++told;
        last = change;
    });
    EXPECT_TRUE(second.CanUndo());
    second.Undo();
    EXPECT_EQ(told, 1);
    // The undo takes the text from three lines to two, and the first view's caret from {1, 1},
    // behind the pasted "y", back to {0, 3}.
    EXPECT_TRUE(last.textChanged && last.linesMoved && last.caretMoved);
    EXPECT_EQ(LinesOf(text.GetBuffer()), (Lines{"abc", "def"}));
    // The undoing view leaves its own place in "def" for the place of the step. The first view
    // lands on the same spot for another reason: the text its caret stood behind is gone.
    EXPECT_EQ(second.GetCaret(), (TextPos{0, 3}));
    EXPECT_EQ(first.GetCaret(), (TextPos{0, 3}));
    second.Redo();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(second.GetCaret(), (TextPos{1, 1}));
    // One's typing run does not take up the other's; a caret where the other inserts stays
    // before the inserted text.
    first.MoveCaret({0, 0}, false);
    // The first line goes "pabcx", "pqabcx", "prqabcx". The first view's caret stays at column 1
    // when "q" goes in there, so "r" lands before "q".
    first.Type('p');
    second.MoveCaret({0, 1}, false);
    second.Type('q');
    first.Type('r');
    EXPECT_EQ(LinesOf(text.GetBuffer()).front(), "prqabcx");
    // Three undos for three letters, newest first. Had "p" and "r" been joined into one run of the
    // first view, "q" could not be taken back between them.
    for (const char* undone : {"pqabcx", "pabcx", "abcx"}) {
        second.Undo();
        EXPECT_EQ(LinesOf(text.GetBuffer()).front(), undone);
    }
}
} // namespace
