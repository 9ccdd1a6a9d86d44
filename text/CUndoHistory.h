// The history of a text's changes: steps to undo and to redo, each with the selection before and
// after it. A run of typing, of Backspace or of Delete in one place by one view grows one step
// until its caret moves, a second passes or (typing) a new word begins; every other operation is
// a step of its own. A step keeps its texts once: undoing and redoing move it between the two
// lists, never copy it. The oldest steps go once the history holds more than its budget of bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "CTextEdit.h"
#include "TextSelection.h"

class CUndoHistory {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;
    // Typing after a pause this long begins a new step.
    static constexpr Clock::duration kRunPause = std::chrono::seconds(1);

    // How an operation may join the step before it: a run's next keystroke joins its run.
    enum class Kind { Single, Typing, Backspace, Delete };

    struct CStep {
        std::vector<CTextEdit> edits;
        TextSelection before;
        TextSelection after;
        Kind kind = Kind::Single;
        const void* owner = nullptr;
        Clock::time_point last;
        uint64_t id = 0;
        std::size_t bytes = 0;
    };

    explicit CUndoHistory(std::size_t budget = kDefaultBudget);

    // An operation of `owner` begins at `now` with the selection `before`. It takes up the last
    // step when that is a run of the same kind and owner, still open, left the selection as
    // `before`, ended less than a pause ago, and `mayJoin`. Edits recorded until End belong to
    // it; an operation that records none changes nothing here.
    void Begin(Kind kind, const void* owner, TextSelection before, Clock::time_point now,
               bool mayJoin);
    void Record(CTextEdit edit);
    void End(TextSelection after);
    // The last step grows no further; CloseFor only when it is `owner`'s.
    void Close() { open = false; }
    void CloseFor(const void* owner);

    bool CanUndo() const { return !undo.empty(); }
    bool CanRedo() const { return !redo.empty(); }
    // The step to take back, now the first to redo; null when there is none. Its edits keep the
    // marks that taking them back and making them again take away.
    CStep* Undo();
    // The step to make again, now the last to undo; null when there is none.
    CStep* Redo();

    // No steps; the text as it stands counts as saved.
    void Clear();
    void MarkSaved();
    // No state of the text is the saved one, until the next MarkSaved: a text that no file holds.
    void ForgetSaved() { saved = kNoState; }
    // Whether undoing and redoing have brought the text back to its saved state.
    bool AtSaved() const { return saved == Current(); }

    std::size_t GetBytes() const { return bytes; }
    std::size_t GetUndoCount() const { return undo.size(); }
    std::size_t GetRedoCount() const { return redo.size(); }

private:
    static constexpr uint64_t kNoState = UINT64_MAX; // never a step's id: they count up from 1

    // The state the text is in: the last step to undo, or the state before all of them.
    uint64_t Current() const { return undo.empty() ? base : undo.back().id; }
    bool MayJoin(Kind kind, const void* owner, TextSelection before, Clock::time_point now) const;
    // Folds `edit` into the step's last edit when it continues it; false when it does not.
    static bool Merge(CTextEdit& last, CTextEdit& edit);
    static std::size_t SizeOf(const CTextEdit& edit);
    void Trim();

    std::deque<CStep> undo;
    std::vector<CStep> redo;
    std::size_t budget;
    std::size_t bytes = 0;
    uint64_t nextId = 1;
    uint64_t base = 0;
    uint64_t saved = 0;
    bool open = false;

    // The operation between Begin and End: a step of its own, or the last one taken up.
    bool recording = false;
    bool joining = false;
    bool recorded = false;
    CStep pending;
};
