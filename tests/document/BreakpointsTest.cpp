// Breakpoints move with their lines and onto the next line with commands at a compile.
#include <gtest/gtest.h>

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
} // namespace
