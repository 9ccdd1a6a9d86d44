// Steps of an edit model as the tables of the model's tests write them, and an editor that runs
// them: a model over its own text, whose clock the steps move on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "BufferLines.h"
#include "text/CEditModel.h"
#include "text/CTextDocument.h"

namespace editsteps {

constexpr int32_t kPage = 3;

// One step of a row: a key, typed bytes, a clipboard edit, a move of the caret, a step through
// the history, a pause, a search or a replacement.
struct CStep {
    enum class Kind {
        Key,
        Type,
        Paste,
        Cut,
        SelectAll,
        Move,
        DeleteSelection,
        Undo,
        Redo,
        Wait,
        Find,
        Replace,
        ReplaceAll,
        SelectWord,
        SelectLine,
        GoToLine,
    };
    Kind kind;
    EditKey key = EditKey::Left;
    bool extend = false;
    std::string text = {};
    TextPos to = {};
    CSearchQuery query = {};
};

using Steps = std::vector<CStep>;

inline CStep K(EditKey key) {
    return {CStep::Kind::Key, key};
}
inline CStep Shift(EditKey key) {
    return {CStep::Kind::Key, key, true};
}
inline CStep T(std::string bytes) {
    return {CStep::Kind::Type, EditKey::Left, false, std::move(bytes)};
}
inline CStep Paste(std::string text) {
    return {CStep::Kind::Paste, EditKey::Left, false, std::move(text)};
}
inline CStep Move(int32_t line, int32_t column, bool extend = false) {
    return {CStep::Kind::Move, EditKey::Left, extend, {}, {line, column}};
}
// A pause of `ms` milliseconds on the text's clock.
inline CStep Wait(int32_t ms) {
    return {CStep::Kind::Wait, EditKey::Left, false, {}, {0, ms}};
}
// A search forward (or back, `extend` false) for the query.
inline CStep Find(CSearchQuery query, bool forward = true) {
    return {CStep::Kind::Find, EditKey::Left, forward, {}, {}, std::move(query)};
}
inline CStep Replace(CSearchQuery query, std::string by) {
    return {CStep::Kind::Replace, EditKey::Left, false, std::move(by), {}, std::move(query)};
}
inline CStep ReplaceAll(CSearchQuery query, std::string by) {
    return {CStep::Kind::ReplaceAll, EditKey::Left, false, std::move(by), {}, std::move(query)};
}
inline CStep SelectWord(int32_t line, int32_t column) {
    return {CStep::Kind::SelectWord, EditKey::Left, false, {}, {line, column}};
}
inline CStep SelectLine(int32_t line) {
    return {CStep::Kind::SelectLine, EditKey::Left, false, {}, {line, 0}};
}
inline CStep GoToLine(int32_t line) {
    return {CStep::Kind::GoToLine, EditKey::Left, false, {}, {line, 0}};
}
inline const CStep kCut{CStep::Kind::Cut};
inline const CStep kSelectAll{CStep::Kind::SelectAll};
inline const CStep kDeleteSelection{CStep::Kind::DeleteSelection};
inline const CStep kUndo{CStep::Kind::Undo};
inline const CStep kRedo{CStep::Kind::Redo};

// A model over its own copy of a text, its anchor and caret set as a user sets them: a move,
// then an extending move. Its text's clock stands still until a step waits.
struct CEditor {
    using Clock = CUndoHistory::Clock;

    CEditor(const Lines& lines, TextPos anchor, TextPos caret,
            std::size_t budget = CUndoHistory::kDefaultBudget)
        : text(
              BufferOf(lines), [this] { return now; }, budget) {
        model.MoveCaret(anchor, false);
        model.MoveCaret(caret, true);
    }

    // The steps' changes, one after the other, and the texts the cuts took.
    CEditChange Run(const Steps& steps, std::string* taken = nullptr) {
        CEditChange change;
        for (const CStep& step : steps)
            change |= Do(step, taken);
        return change;
    }

    Lines GetLines() const { return LinesOf(text.GetBuffer()); }

    Clock::time_point now{};
    CTextDocument text;
    CEditModel model{text};
    // What the searches and replacements said, the last one's.
    CEditModel::CFound found;
    CEditModel::CReplacedAll replaced;

private:
    CEditChange Do(const CStep& step, std::string* taken) {
        using Kind = CStep::Kind;
        switch (step.kind) {
        case Kind::Key: return model.Press(step.key, step.extend, kPage);
        case Kind::Type: {
            CEditChange change;
            for (const char byte : step.text)
                change |= model.Type(byte);
            return change;
        }
        case Kind::Paste: return model.Paste(step.text);
        case Kind::Cut: {
            CEditModel::CTaken cut = model.Cut();
            if (taken != nullptr)
                *taken += cut.text;
            return cut.change;
        }
        case Kind::SelectAll: return model.SelectAll();
        case Kind::Move: return model.MoveCaret(step.to, step.extend);
        case Kind::DeleteSelection: return model.DeleteSelection();
        case Kind::Undo: return model.Undo();
        case Kind::Redo: return model.Redo();
        case Kind::Wait: now += std::chrono::milliseconds(step.to.column); return {};
        case Kind::Find: found = model.Find(step.query, step.extend); return found.change;
        case Kind::Replace: found = model.Replace(step.query, step.text); return found.change;
        case Kind::ReplaceAll:
            replaced = model.ReplaceAll(step.query, step.text);
            return replaced.change;
        case Kind::SelectWord: return model.SelectWord(step.to);
        case Kind::SelectLine: return model.SelectLine(step.to.line);
        case Kind::GoToLine: return model.GoToLine(step.to.line);
        }
        return {};
    }
};

// A row of a table: a text with its anchor and caret, the steps, and the text, anchor and caret
// they leave; what the cuts took, and how many matches the last replace-all replaced.
struct CEditCase {
    const char* name;
    Lines before;
    TextPos anchor, caret;
    Steps steps;
    Lines after;
    TextPos anchorAfter, caretAfter;
    std::string taken = {};
    int64_t count = 0;
};

inline void ExpectRow(const CEditCase& c) {
    SCOPED_TRACE(c.name);
    CEditor editor(c.before, c.anchor, c.caret);
    ASSERT_EQ(editor.model.GetAnchor(), c.anchor);
    ASSERT_EQ(editor.model.GetCaret(), c.caret);
    std::string taken;
    editor.Run(c.steps, &taken);
    EXPECT_EQ(editor.GetLines(), c.after);
    EXPECT_EQ(editor.model.GetAnchor(), c.anchorAfter);
    EXPECT_EQ(editor.model.GetCaret(), c.caretAfter);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(editor.replaced.count, c.count);
}

} // namespace editsteps
