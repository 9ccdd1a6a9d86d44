// The one text of a document, which every view of it shows and edits through its own edit model:
// the lines, the history of their changes, whether the text changed since it was saved and
// since the last compile, and those who follow its changes (the views' models, the breakpoints).
//
// Every change goes through Insert, Remove or Replace inside an operation (BeginEdit .. EndEdit),
// or through Undo and Redo; each change is told to every listener as it is made, and the end of
// the operation after it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CLineBuffer.h"
#include "CTextListener.h"
#include "CUndoHistory.h"
#include "TextSelection.h"

class CTextDocument {
public:
    using Clock = std::function<CUndoHistory::Clock::time_point()>;

    // The clock tells when typing paused; by default the steady clock.
    explicit CTextDocument(CLineBuffer lines = CLineBuffer(), Clock clock = {},
                           std::size_t historyBudget = CUndoHistory::kDefaultBudget);
    CTextDocument(const CTextDocument&) = delete;
    CTextDocument& operator=(const CTextDocument&) = delete;

    const CLineBuffer& GetBuffer() const { return buffer; }
    const CUndoHistory& GetHistory() const { return history; }

    // Replaces the whole text, as a text set afresh: the history starts empty, and the marks stay.
    void Load(CLineBuffer lines);
    // A source file read: as Load, and the text is the saved one, to be compiled. A stream error
    // leaves the text as it was.
    void ReadFrom(std::istream& in);
    // The same from a file's bytes given away, read in their own room.
    void ReadFrom(std::string file);
    void WriteTo(std::ostream& out) const { buffer.WriteTo(out); }
    // A text that no file holds (one recovered after a crash): as Load, and it stays changed since
    // it was saved whatever is undone, until it is saved.
    void LoadUnsaved(CLineBuffer lines);

    // Changed since it was last saved (or read): set by every edit, even one that changed no
    // byte; undoing and redoing follow the history back to the saved state.
    bool IsModified() const { return modified; }
    void MarkSaved();
    bool IsModifiedSinceCompile() const { return modifiedSinceCompile; }
    void SetModifiedSinceCompile(bool on) { modifiedSinceCompile = on; }

    void AddListener(CTextListener* listener);
    void RemoveListener(CTextListener* listener);

    // --- an operation of an edit model ---
    void BeginEdit(CUndoHistory::Kind kind, const void* owner, TextSelection before, bool mayJoin);
    void EndEdit(TextSelection after);
    // Returns the position just after the inserted text (in the form GetRangeText gives).
    TextPos Insert(TextPos at, std::string_view text);
    void Remove(TextPos start, TextPos end);
    TextPos Replace(TextPos start, TextPos end, std::string_view text);
    // Stops the owner's run from growing: its caret moved.
    void CloseRun(const void* owner) { history.CloseFor(owner); }

    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    // The selection before the step taken back, or after the step made again; nothing when
    // there was none.
    std::optional<TextSelection> Undo();
    std::optional<TextSelection> Redo();

private:
    // A text read from a file: loaded, saved and not yet compiled.
    void LoadRead(CLineBuffer read);
    // Puts pieces of lines in place of start..end and tells the listeners, with the marks that
    // come back on them; returns their end, and in `lostMarks` the marks that went with the text
    // taken away.
    TextPos Put(TextPos start, TextPos end, const std::vector<std::string>& pieces,
                const std::vector<int32_t>& marksBack, std::vector<int32_t>& lostMarks);
    // Returns the marks the listeners lost with the change.
    std::vector<int32_t> Tell(const CTextChange& change, const std::vector<int32_t>& marksBack);
    void TellDone();
    void AfterHistoryMove();

    CLineBuffer buffer;
    CUndoHistory history;
    Clock clock;
    std::vector<CTextListener*> listeners;
    bool modified = false;
    bool modifiedSinceCompile = true; // a new or read text has never been compiled
};
