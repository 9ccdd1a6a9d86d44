#include "CUndoHistory.h"

#include <utility>

CUndoHistory::CUndoHistory(std::size_t budget) : budget(budget) {}

bool CUndoHistory::MayJoin(Kind kind, const void* owner, TextSelection before,
                           Clock::time_point now) const {
    // `open` is set only by End, for a step that is not Single, and undoing, redoing, saving or
    // clearing resets it.
    if (!open || undo.empty() || kind == Kind::Single)
        return false;
    const CStep& last = undo.back();
    return last.kind == kind && last.owner == owner && last.after == before &&
           now - last.last < kRunPause;
}

void CUndoHistory::Begin(Kind kind, const void* owner, TextSelection before, Clock::time_point now,
                         bool mayJoin) {
    recording = true;
    recorded = false;
    // Settled here but acted on in Record, so an operation without edits leaves both lists alone.
    joining = mayJoin && MayJoin(kind, owner, before, now);
    pending = CStep{};
    pending.before = before;
    pending.kind = kind;
    pending.owner = owner;
    pending.last = now;
}

namespace {
std::size_t SizeOfPieces(const std::vector<std::string>& pieces) {
    std::size_t size = pieces.size() * sizeof(std::string);
    for (const std::string& piece : pieces)
        size += piece.size();
    return size;
}

// The marks of a text that follows another `lines` lines further down, after the other's.
void AddMarks(std::vector<int32_t>& marks, const std::vector<int32_t>& following, int32_t lines) {
    for (const int32_t mark : following)
        marks.push_back(mark + lines);
}

// The pieces of one text followed by those of the text right after it.
void Append(std::vector<std::string>& pieces, std::vector<std::string>& after) {
    // The second text continues the first one's last line, so only its further pieces are new
    // lines: {"ab", "c"} and {"d", "e"} give {"ab", "cd", "e"}. Both lists need at least one
    // piece.
    pieces.back() += after.front();
    pieces.insert(pieces.end(), std::make_move_iterator(after.begin() + 1),
                  std::make_move_iterator(after.end()));
}
} // namespace

std::size_t CUndoHistory::SizeOf(const CTextEdit& edit) {
    return sizeof(CTextEdit) + SizeOfPieces(edit.removed) + SizeOfPieces(edit.inserted);
}

bool CUndoHistory::Merge(CTextEdit& last, CTextEdit& edit) {
    if (CTextEdit::IsEmpty(edit.removed) && edit.at == last.insertedEnd) { // typing on
        Append(last.inserted, edit.inserted);
        last.insertedEnd = edit.insertedEnd;
        return true;
    }
    if (!CTextEdit::IsEmpty(edit.inserted) || !CTextEdit::IsEmpty(last.inserted))
        return false;
    if (edit.removedEnd == last.at) { // Backspace on
        Append(edit.removed, last.removed);
        last.removed = std::move(edit.removed);
        // What went before lies below what went now.
        AddMarks(edit.removedMarks, last.removedMarks, edit.removedEnd.line - edit.at.line);
        last.removedMarks = std::move(edit.removedMarks);
        last.at = last.insertedEnd = edit.at;
        return true;
    }
    if (edit.at == last.at) { // Delete on: what went lay after what went before
        AddMarks(last.removedMarks, edit.removedMarks, last.removedEnd.line - last.at.line);
        last.removedEnd = Shifted(edit.removedEnd, edit.at, last.removedEnd);
        Append(last.removed, edit.removed);
        return true;
    }
    return false;
}

void CUndoHistory::Record(CTextEdit edit) {
    if (!recording)
        return;
    // A joined run has nothing to redo: its first edit cleared that list, and Undo and Redo close
    // the run.
    if (!recorded && !joining) {
        for (const CStep& gone : redo) // the undone steps no edit can bring back
            bytes -= gone.bytes;
        redo.clear();
        pending.id = nextId++;
        undo.push_back(std::move(pending));
        undo.back().bytes = sizeof(CStep);
        bytes += sizeof(CStep);
    }
    recorded = true;
    CStep& step = undo.back();
    if (!step.edits.empty()) {
        CTextEdit& last = step.edits.back();
        // Taken before Merge, which changes `last` in place. When Merge returns false it has
        // touched neither edit, so `edit` can still be stored below.
        const std::size_t before = SizeOf(last);
        if (Merge(last, edit)) {
            const std::size_t after = SizeOf(last);
            step.bytes += after - before;
            bytes += after - before;
            return;
        }
    }
    const std::size_t size = SizeOf(edit);
    step.bytes += size;
    bytes += size;
    step.edits.push_back(std::move(edit));
}

void CUndoHistory::End(TextSelection after) {
    if (!recording)
        return;
    recording = false;
    if (!recorded)
        return;
    CStep& step = undo.back();
    step.after = after;
    // The pause is measured from one Begin to the next. Record may have moved `pending` into the
    // list, but moving a time point copies it, so the value still holds.
    step.last = pending.last;
    open = step.kind != Kind::Single;
    Trim();
}

void CUndoHistory::CloseFor(const void* owner) {
    if (!undo.empty() && undo.back().owner == owner)
        open = false;
}

void CUndoHistory::Trim() {
    // The newest step stays whatever its size: it is what the user may want back.
    while (bytes > budget && undo.size() > 1) {
        bytes -= undo.front().bytes;
        // The state before all remaining steps is the one the dropped step left. With steps 1, 2
        // and 3, dropping 1 makes the base 1, so a text saved after step 1 is still recognised
        // once 3 and 2 are undone.
        base = undo.front().id;
        undo.pop_front();
    }
}

namespace {
// Moves the last step of one list onto the other; null when there is none.
template <typename From, typename To>
CUndoHistory::CStep* MoveLast(From& from, To& to) {
    if (from.empty())
        return nullptr;
    to.push_back(std::move(from.back()));
    from.pop_back();
    return &to.back();
}
} // namespace

CUndoHistory::CStep* CUndoHistory::Undo() {
    open = false;
    return MoveLast(undo, redo);
}

CUndoHistory::CStep* CUndoHistory::Redo() {
    open = false;
    return MoveLast(redo, undo);
}

void CUndoHistory::Clear() {
    undo.clear();
    redo.clear();
    bytes = 0;
    open = false;
    // A fresh id, so the new base cannot equal the id of an earlier step; base and saved being
    // equal makes AtSaved true at once.
    base = saved = nextId++;
}

void CUndoHistory::MarkSaved() {
    saved = Current();
    open = false; // typing on would change the saved state without a step of its own
}
