#include "CTextDocument.h"

#include <algorithm>
#include <istream>
#include <utility>

CTextDocument::CTextDocument(CLineBuffer lines, Clock clock, std::size_t historyBudget)
    : buffer(std::move(lines)), history(historyBudget), clock(std::move(clock)) {
    // The parameter has already been moved into the member of the same name, so the test has to
    // look at the member.
    if (!this->clock)
        this->clock = [] { return CUndoHistory::Clock::now(); };
}

void CTextDocument::AddListener(CTextListener* listener) {
    listeners.push_back(listener);
}

void CTextDocument::RemoveListener(CTextListener* listener) {
    std::erase(listeners, listener);
}

std::vector<int32_t> CTextDocument::Tell(const CTextChange& change,
                                         const std::vector<int32_t>& marksBack) {
    std::vector<int32_t> lost;
    // A copy: a listener may go while it is told.
    for (CTextListener* listener : std::vector<CTextListener*>(listeners)) {
        listener->OnTextChanged(change);
        const std::vector<int32_t> its = listener->TakeLostMarks();
        lost.insert(lost.end(), its.begin(), its.end());
        if (!marksBack.empty())
            listener->OnMarksBack(change, marksBack);
    }
    return lost;
}

void CTextDocument::TellDone() {
    for (CTextListener* listener : std::vector<CTextListener*>(listeners))
        listener->OnTextChangesDone();
}

// --- whole texts -----------------------------------------------------------------------------

void CTextDocument::Load(CLineBuffer lines) {
    const int32_t lastLine = buffer.GetLineCount() - 1;
    const CTextChange change{
        {}, {lastLine, static_cast<int32_t>(buffer.GetLine(lastLine).size())}, {}};
    buffer = std::move(lines);
    history.Clear();
    const int32_t newLast = buffer.GetLineCount() - 1;
    // A text set afresh brings no marks back, and nothing keeps those it took.
    Tell({change.at,
          change.removedEnd,
          {newLast, static_cast<int32_t>(buffer.GetLine(newLast).size())}},
         {});
    TellDone();
}

void CTextDocument::ReadFrom(std::istream& in) {
    CLineBuffer read;
    read.ReadFrom(in);
    if (in.bad())
        return;
    LoadRead(std::move(read));
}

void CTextDocument::ReadFrom(std::string file) {
    CLineBuffer read;
    read.ReadFrom(std::move(file));
    LoadRead(std::move(read));
}

void CTextDocument::LoadRead(CLineBuffer read) {
    Load(std::move(read));
    modified = false;
    modifiedSinceCompile = true;
}

void CTextDocument::LoadUnsaved(CLineBuffer lines) {
    Load(std::move(lines));
    // Has to follow Load, which clears the history and thereby makes the fresh state the saved
    // one; the other way round, undoing everything would bring the text back to "saved".
    history.ForgetSaved();
    modified = true;
    modifiedSinceCompile = true;
}

void CTextDocument::MarkSaved() {
    history.MarkSaved();
    modified = false;
}

// --- operations ------------------------------------------------------------------------------

void CTextDocument::BeginEdit(CUndoHistory::Kind kind, const void* owner, TextSelection before,
                              bool mayJoin) {
    history.Begin(kind, owner, before, clock(), mayJoin);
}

void CTextDocument::EndEdit(TextSelection after) {
    history.End(after);
    modified = true;
    modifiedSinceCompile = true;
    TellDone();
}

TextPos CTextDocument::Put(TextPos start, TextPos end, const std::vector<std::string>& pieces,
                           const std::vector<int32_t>& marksBack, std::vector<int32_t>& lostMarks) {
    if (start != end)
        buffer.RemoveRange(start, end);
    const TextPos inserted = CTextEdit::IsEmpty(pieces) ? start : buffer.InsertLines(start, pieces);
    lostMarks = Tell({start, end, inserted}, marksBack);
    return inserted;
}

TextPos CTextDocument::Replace(TextPos start, TextPos end, std::string_view text) {
    if (start == end && text.empty())
        return start;
    CTextEdit edit{
        start, end, start, buffer.GetRangeLines(start, end), CLineBuffer::SplitLines(text), {}, {}};
    edit.insertedEnd = Put(start, end, edit.inserted, {}, edit.removedMarks);
    const TextPos inserted = edit.insertedEnd;
    history.Record(std::move(edit));
    return inserted;
}

TextPos CTextDocument::Insert(TextPos at, std::string_view text) {
    return Replace(at, at, text);
}

void CTextDocument::Remove(TextPos start, TextPos end) {
    Replace(start, end, {});
}

// --- the history -----------------------------------------------------------------------------

void CTextDocument::AfterHistoryMove() {
    modified = !history.AtSaved();
    modifiedSinceCompile = true;
    TellDone();
}

std::optional<TextSelection> CTextDocument::Undo() {
    CUndoHistory::CStep* step = history.Undo();
    if (step == nullptr)
        return std::nullopt;
    for (auto edit = step->edits.rbegin(); edit != step->edits.rend(); ++edit)
        Put(edit->at, edit->insertedEnd, edit->removed, edit->removedMarks, edit->insertedMarks);
    const TextSelection before = step->before; // the listeners told next may edit
    AfterHistoryMove();
    return before;
}

std::optional<TextSelection> CTextDocument::Redo() {
    CUndoHistory::CStep* step = history.Redo();
    if (step == nullptr)
        return std::nullopt;
    for (CTextEdit& edit : step->edits)
        Put(edit.at, edit.removedEnd, edit.inserted, edit.insertedMarks, edit.removedMarks);
    const TextSelection after = step->after;
    AfterHistoryMove();
    return after;
}
