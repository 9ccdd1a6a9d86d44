// A document's text: what its listeners are told, and the bounds of its history's memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditSteps.h"

namespace {
using namespace editsteps;

// Records what it was told, as line-end counts.
struct CRecorder : CTextListener {
    std::vector<CTextChange> changes;
    int done = 0;
    void OnTextChanged(const CTextChange& change) override { changes.push_back(change); }
    void OnTextChangesDone() override { ++done; }
};

struct CToldCase {
    const char* name;
    Lines before;
    TextPos anchor, caret;
    Steps steps;
    // Of each change: its line, column, and the line ends it removed and inserted.
    std::vector<std::vector<int32_t>> changes;
    int done;
};

// clang-format off
const CToldCase kToldCases[] = {
    {"a typed byte", {"ab"}, {0, 1}, {0, 1}, {T("x")}, {{0, 1, 0, 0}}, 1},
    {"enter", {"ab"}, {0, 1}, {0, 1}, {K(EditKey::Enter)}, {{0, 1, 0, 1}}, 1},
    {"backspace joining", {"ab", "cd"}, {1, 0}, {1, 0}, {K(EditKey::Backspace)},
     {{0, 2, 1, 0}}, 1},
    {"a paste over lines", {"ab", "cd", "ef"}, {0, 1}, {2, 1}, {Paste("x\r\ny")},
     {{0, 1, 2, 0}, {0, 1, 0, 1}}, 1},
    {"its undo", {"ab", "cd", "ef"}, {0, 1}, {2, 1}, {Paste("x\r\ny"), kUndo},
     {{0, 1, 2, 0}, {0, 1, 0, 1}, {0, 1, 1, 2}}, 2},
    {"and redo", {"ab", "cd", "ef"}, {0, 1}, {2, 1}, {Paste("x\r\ny"), kUndo, kRedo},
     {{0, 1, 2, 0}, {0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 1}}, 3},
    {"a replace-all, one change a line", {"a", "b", "a a"}, {0, 0}, {0, 0},
     {ReplaceAll({"a"}, "cc")}, {{2, 0, 0, 0}, {0, 0, 0, 0}}, 1},
    {"moves tell nothing", {"ab"}, {0, 0}, {0, 0}, {K(EditKey::Right), kSelectAll}, {}, 0},
};
// clang-format on

TEST(TextDocument, TellsEveryChangeAndTheEndOfEachOperation) {
    for (const CToldCase& c : kToldCases) {
        SCOPED_TRACE(c.name);
        CEditor editor(c.before, c.anchor, c.caret);
        CRecorder recorder;
        editor.text.AddListener(&recorder);
        editor.Run(c.steps);
        std::vector<std::vector<int32_t>> told;
        for (const CTextChange& change : recorder.changes)
            told.push_back({change.at.line, change.at.column, change.RemovedLineEnds(),
                            change.InsertedLineEnds()});
        EXPECT_EQ(told, c.changes);
        EXPECT_EQ(recorder.done, c.done);
        editor.text.RemoveListener(&recorder);
    }
}

// A text set afresh is one change from its start over all of it.
TEST(TextDocument, ALoadIsOneChangeOfTheWholeText) {
    CTextDocument text(BufferOf({"a", "bc"}));
    CRecorder recorder;
    text.AddListener(&recorder);
    text.Load(BufferOf({"x", "y", "z"}));
    ASSERT_EQ(recorder.changes.size(), size_t(1));
    EXPECT_EQ(recorder.changes[0].at, (TextPos{0, 0}));
    EXPECT_EQ(recorder.changes[0].removedEnd, (TextPos{1, 2}));
    EXPECT_EQ(recorder.changes[0].insertedEnd, (TextPos{2, 1}));
    EXPECT_EQ(recorder.done, 1);
}

// A recovered text is no file's: undoing never makes it the saved one, until it is saved.
TEST(TextDocument, AnUnsavedLoadStaysModifiedUntilSaved) {
    CEditor editor({"old"}, {0, 0}, {0, 0});
    editor.text.LoadUnsaved(BufferOf({"kept"}));
    EXPECT_TRUE(editor.text.IsModified());
    EXPECT_TRUE(editor.text.IsModifiedSinceCompile());
    EXPECT_FALSE(editor.text.CanUndo());
    editor.model.Type('x');
    editor.model.Undo();
    EXPECT_EQ(editor.GetLines(), Lines{"kept"});
    EXPECT_TRUE(editor.text.IsModified());
    editor.text.MarkSaved();
    editor.model.Type('y');
    editor.model.Undo();
    EXPECT_FALSE(editor.text.IsModified());
}

// Undoing and redoing move a step between the lists: ten rounds of a 10 MB paste keep one copy
// of it in the history.
TEST(TextDocument, UndoAndRedoKeepOneCopyOfAStep) {
    const std::string big(10 << 20, 'x');
    CEditor editor({"ab"}, {0, 1}, {0, 1});
    editor.model.Paste(big);
    const std::size_t bytes = editor.text.GetHistory().GetBytes();
    EXPECT_GE(bytes, big.size());
    EXPECT_LT(bytes, big.size() + 4096);
    for (int i = 0; i < 10; ++i) {
        editor.model.Undo();
        EXPECT_EQ(editor.GetLines(), Lines{"ab"});
        editor.model.Redo();
    }
    EXPECT_EQ(editor.text.GetHistory().GetBytes(), bytes);
    EXPECT_EQ(editor.model.GetCaret(), (TextPos{0, 1 + int32_t(big.size())}));
}

// Beyond its budget the history lets its oldest steps go; undoing all that is left gives the
// text as it was after them, which is not the saved one.
TEST(TextDocument, TheOldestStepsGoBeyondTheBudget) {
    constexpr std::size_t kBudget = 4096;
    CEditor editor({""}, {0, 0}, {0, 0}, kBudget);
    const std::string piece(200, 'p');
    for (int i = 0; i < 100; ++i)
        editor.model.Paste(piece);
    const CUndoHistory& history = editor.text.GetHistory();
    EXPECT_LE(history.GetBytes(), kBudget);
    EXPECT_GT(history.GetUndoCount(), size_t(5));
    EXPECT_LT(history.GetUndoCount(), size_t(100));
    const size_t kept = history.GetUndoCount();
    while (editor.model.CanUndo())
        editor.model.Undo();
    EXPECT_EQ(editor.GetLines().front().size(), (100 - kept) * piece.size());
    EXPECT_TRUE(editor.text.IsModified());
    // The newest step stays whatever its size.
    editor.model.Paste(std::string(2 * kBudget, 'q'));
    EXPECT_EQ(history.GetUndoCount(), size_t(1));
    EXPECT_EQ(history.GetRedoCount(), size_t(0));
    editor.model.Undo();
    EXPECT_EQ(editor.GetLines().front().size(), (100 - kept) * piece.size());
}
// The steps an edit after an undo throws away leave the count with them: a big paste undone and
// typed over leaves room for the steps that follow it.
TEST(TextDocument, StepsThrownAwayLeaveTheBudget) {
    constexpr std::size_t kBudget = 4096;
    CEditor editor({""}, {0, 0}, {0, 0}, kBudget);
    const CUndoHistory& history = editor.text.GetHistory();
    const std::size_t empty = history.GetBytes();
    editor.model.Paste(std::string(kBudget, 'b'));
    editor.model.Undo();
    editor.model.Paste("x");
    EXPECT_EQ(history.GetRedoCount(), size_t(0));
    EXPECT_LT(history.GetBytes() - empty, std::size_t{512});
    editor.model.Paste("y");
    editor.model.Paste("z");
    EXPECT_EQ(history.GetUndoCount(), size_t(3));
}
} // namespace
