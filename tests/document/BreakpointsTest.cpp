// Breakpoints move with their lines, go with them and come back when their deletion is undone,
// and move onto the next line with commands at a compile, or at once when the code is current.
#include <gtest/gtest.h>

#include <functional>

#include "document/CBreakpoints.h"
#include "text/CEditModel.h"
#include "text/CTextDocument.h"
#include "vm/CVMCommand.h"

namespace {
struct CEditCase {
    const char* what;
    std::vector<int32_t> before;
    int32_t line, column, removed, inserted;
    std::vector<int32_t> after;
};

const CEditCase kEdits[] = {
    {"a line inserted above moves them down", {2, 5}, 0, 3, 0, 1, {3, 6}},
    {"typing within a line moves nothing", {2, 5}, 2, 1, 0, 0, {2, 5}},
    {"a line split in its middle keeps its own", {2, 5}, 2, 3, 0, 1, {2, 6}},
    {"a line pushed down from its start takes its breakpoint", {2, 5}, 2, 0, 0, 2, {4, 7}},
    {"a joined line's breakpoint goes with it", {2, 3, 5}, 2, 7, 1, 0, {2, 4}},
    {"lines deleted above move them up", {1, 9}, 3, 0, 4, 0, {1, 5}},
    {"the lines of a deleted range take theirs", {3, 4, 5, 6}, 3, 2, 2, 0, {3, 4}},
    {"edits below move nothing", {1}, 4, 0, 2, 5, {1}},
    {"whole lines deleted from a line's start take theirs", {2, 3, 4, 6}, 2, 0, 2, 0, {2, 4}},
    {"an empty line joined with the next gives it its place", {4}, 3, 0, 1, 0, {3}},
};

TEST(Breakpoints, MoveWithTheText) {
    for (const CEditCase& c : kEdits) {
        SCOPED_TRACE(c.what);
        CBreakpoints breakpoints;
        for (const int32_t line : c.before)
            breakpoints.Toggle(line);
        breakpoints.OnEdit(c.line, c.column, c.removed, c.inserted);
        EXPECT_EQ(breakpoints.Lines(), c.after);
    }
}

// A line end typed at a line's start and taken back (by Backspace or undo): the breakpoint
// stays with its line's text both ways.
TEST(Breakpoints, ALinePushedDownAndPulledBackKeepsItsBreakpoint) {
    CBreakpoints breakpoints;
    breakpoints.Toggle(5);
    breakpoints.OnEdit(5, 0, 0, 1);
    EXPECT_EQ(breakpoints.Lines(), std::vector<int32_t>{6});
    breakpoints.OnEdit(5, 0, 1, 0);
    EXPECT_EQ(breakpoints.Lines(), std::vector<int32_t>{5});
}

// Following a text, they move with its edits and with the edits undone and redone.
TEST(Breakpoints, FollowTheTextThroughUndoAndRedo) {
    CLineBuffer lines;
    lines.Clear();
    for (const char* line : {"a", "b", "c", "d", "e"})
        lines.AddLine(line);
    CTextDocument text(std::move(lines));
    CBreakpoints breakpoints;
    text.AddListener(&breakpoints);
    breakpoints.Toggle(1);
    breakpoints.Toggle(3);
    CEditModel model(text);
    model.MoveCaret({0, 1}, false);
    model.Paste("x\r\ny\r\nz");
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{3, 5}));
    model.Undo();
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{1, 3}));
    model.Redo();
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{3, 5}));
    model.MoveCaret({3, 0}, false); // "b": Enter at its start, taken back
    model.Press(EditKey::Enter);
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{4, 6}));
    model.Undo();
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{3, 5}));
    text.RemoveListener(&breakpoints);
}

TEST(Breakpoints, ToggleTwiceRemoves) {
    CBreakpoints breakpoints;
    breakpoints.Toggle(4);
    EXPECT_TRUE(breakpoints.Has(4));
    breakpoints.Toggle(4);
    EXPECT_FALSE(breakpoints.Has(4));
}

TEST(Breakpoints, ACompileMovesThemOntoCommandsOrLeavesThemHollow) {
    // Commands on source lines 2, 3 and 6 (buffer lines 1, 2 and 5).
    const std::vector<CVMCommand> code = {CVMCommand(Opcode::Push, CValue(), 2),
                                          CVMCommand(Opcode::Store, CValue(), 3),
                                          CVMCommand(Opcode::End, CValue(), 6)};
    CBreakpoints breakpoints;
    for (const int32_t line : {0, 2, 3, 4, 8})
        breakpoints.Toggle(line);
    EXPECT_EQ(breakpoints.Resolve(code), (std::vector<int32_t>{2, 3, 6}));
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{1, 2, 5, 8})); // 3 and 4 met on 5
    EXPECT_TRUE(breakpoints.IsHollow(8));
    EXPECT_FALSE(breakpoints.IsHollow(5));
}
TEST(Breakpoints, SetWhileTheCodeIsCurrentTheyStandWhereTheyStop) {
    // Commands on source lines 2, 3 and 6 (buffer lines 1, 2 and 5).
    const std::vector<CVMCommand> code = {CVMCommand(Opcode::Push, CValue(), 2),
                                          CVMCommand(Opcode::Store, CValue(), 3),
                                          CVMCommand(Opcode::End, CValue(), 6)};
    CBreakpoints breakpoints;
    // A comment's line: the breakpoint goes to the next line with commands, and stops there.
    EXPECT_EQ(breakpoints.ToggleIn(code, 3), std::vector<int32_t>{6});
    EXPECT_EQ(breakpoints.Lines(), std::vector<int32_t>{5});
    // Set again from the same line it comes off, as from its own.
    EXPECT_EQ(breakpoints.ToggleIn(code, 3), std::vector<int32_t>{});
    EXPECT_TRUE(breakpoints.Lines().empty());
    breakpoints.ToggleIn(code, 4);
    EXPECT_EQ(breakpoints.ToggleIn(code, 5), std::vector<int32_t>{});
    EXPECT_TRUE(breakpoints.Lines().empty());
    // Below the last command there is nothing to stop at: it stays, hollow.
    EXPECT_EQ(breakpoints.ToggleIn(code, 8), std::vector<int32_t>{});
    EXPECT_EQ(breakpoints.Lines(), std::vector<int32_t>{8});
    EXPECT_TRUE(breakpoints.IsHollow(8));
    EXPECT_EQ(breakpoints.ToggleIn(code, 1), std::vector<int32_t>{2});
    EXPECT_EQ(breakpoints.Lines(), (std::vector<int32_t>{1, 8}));
}

// A text of eight one-letter lines, "a" to "h", edited by a model, its breakpoints following it.
struct CEditedText {
    CEditedText() {
        CLineBuffer lines;
        lines.Clear();
        for (const char* line : {"a", "b", "c", "d", "e", "f", "g", "h"})
            lines.AddLine(line);
        text.Load(std::move(lines));
        text.AddListener(&breakpoints);
    }
    ~CEditedText() { text.RemoveListener(&breakpoints); }

    CBreakpoints breakpoints;
    CTextDocument text;
    CEditModel model{text};
};

struct CDeletionCase {
    const char* what;
    std::vector<int32_t> before;
    std::function<void(CEditModel&)> deletion;
    std::vector<int32_t> after;
};

const CDeletionCase kDeletions[] = {
    {"a whole line selected and deleted",
     {2, 4},
     [](CEditModel& m) {
         m.MoveCaret({2, 0}, false);
         m.MoveCaret({3, 0}, true);
         m.Press(EditKey::Delete);
     },
     {3}},
    {"a line joined to the one above by Backspace",
     {3},
     [](CEditModel& m) {
         m.MoveCaret({3, 0}, false);
         m.Press(EditKey::Backspace);
     },
     {}},
    {"two lines taken by Delete with a letter between, one step",
     {3, 4, 6},
     [](CEditModel& m) {
         m.MoveCaret({2, 1}, false);
         for (int i = 0; i < 3; ++i)
             m.Press(EditKey::Delete);
     },
     {4}},
    {"two lines taken by Backspace with a letter between, one step",
     {3, 4, 6},
     [](CEditModel& m) {
         m.MoveCaret({4, 0}, false);
         for (int i = 0; i < 3; ++i)
             m.Press(EditKey::Backspace);
     },
     {4}},
    {"a range of lines cut",
     {1, 2, 3, 6},
     [](CEditModel& m) {
         m.MoveCaret({1, 0}, false);
         m.MoveCaret({4, 0}, true);
         m.Cut();
     },
     {3}},
    {"lines replaced by a paste",
     {2, 3, 7},
     [](CEditModel& m) {
         m.MoveCaret({1, 1}, false);
         m.MoveCaret({3, 1}, true);
         m.Paste("x");
     },
     {5}},
};

// Undone, the deletion brings each line back with its breakpoint; made again, it takes them.
TEST(Breakpoints, UndoingADeletionBringsItsLinesBreakpointsBack) {
    for (const CDeletionCase& c : kDeletions) {
        SCOPED_TRACE(c.what);
        CEditedText edited;
        for (const int32_t line : c.before)
            edited.breakpoints.Toggle(line);
        c.deletion(edited.model);
        EXPECT_EQ(edited.breakpoints.Lines(), c.after);
        edited.model.Undo();
        EXPECT_EQ(edited.breakpoints.Lines(), c.before);
        edited.model.Redo();
        EXPECT_EQ(edited.breakpoints.Lines(), c.after);
        edited.model.Undo();
        EXPECT_EQ(edited.breakpoints.Lines(), c.before);
    }
}

// A breakpoint set on a line that an undo takes away comes back with the redo.
TEST(Breakpoints, RedoingAnInsertionBringsItsLinesBreakpointsBack) {
    CEditedText edited;
    edited.model.MoveCaret({2, 1}, false);
    edited.model.Press(EditKey::Enter);
    edited.breakpoints.Toggle(3);
    edited.breakpoints.Toggle(5);
    edited.model.Undo();
    EXPECT_EQ(edited.breakpoints.Lines(), std::vector<int32_t>{4});
    edited.model.Redo();
    EXPECT_EQ(edited.breakpoints.Lines(), (std::vector<int32_t>{3, 5}));
}

// One taken off after the undo that brought it back stays off through redo and undo.
TEST(Breakpoints, OneClearedAfterItCameBackStaysOff) {
    CEditedText edited;
    edited.breakpoints.Toggle(3);
    edited.model.MoveCaret({3, 0}, false);
    edited.model.MoveCaret({4, 0}, true);
    edited.model.Press(EditKey::Delete);
    edited.model.Undo();
    edited.breakpoints.Toggle(3);
    edited.model.Redo();
    edited.model.Undo();
    EXPECT_TRUE(edited.breakpoints.Lines().empty());
}
} // namespace
