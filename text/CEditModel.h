// The editing of one view over a text, without any windowing: the caret and the anchor of the
// selection, what every key does, the clipboard's text, undo and redo, and finding and replacing.
// The text is not the model's own: it works on a text document it is given, which several views,
// each with a model of its own, may share; another model's edits move this one's caret and
// anchor with the text, and are told to the view through the outer-change hook.
//
// Every change of the text goes through the two primitives Insert and Remove (and Replace), inside
// Edit, which knows the caret and anchor before and after the whole edit and makes it one step of
// the text's history; the caret and anchor change only through Place. Each operation returns what
// it changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CEditChange.h"
#include "CLineBuffer.h"
#include "CTextDocument.h"
#include "CTextListener.h"
#include "CTextSearch.h"
#include "EditKey.h"
#include "TextPos.h"
#include "TextSelection.h"

class CEditModel : private CTextListener {
public:
    // A selection taken out of the text, with what taking it changed.
    struct CTaken {
        std::string text;
        CEditChange change;
    };
    // A search: whether it found a match (then selected), and whether it went on from the other
    // end of the text to find it.
    struct CFound {
        bool found = false;
        bool wrapped = false;
        CEditChange change;
    };
    struct CReplacedAll {
        int64_t count = 0;
        // The text would have passed its limits: nothing changed.
        bool tooLarge = false;
        CEditChange change;
    };
    using OuterChangeHook = std::function<void(const CEditChange&)>;

    explicit CEditModel(CTextDocument& text);
    ~CEditModel() override;
    CEditModel(const CEditModel&) = delete;
    CEditModel& operator=(const CEditModel&) = delete;

    CTextDocument& GetText() { return *text; }
    const CTextDocument& GetText() const { return *text; }
    const CLineBuffer& GetBuffer() const { return text->GetBuffer(); }
    TextPos GetCaret() const { return caret; }
    TextPos GetAnchor() const { return anchor; }
    bool HasSelection() const { return anchor != caret; }
    TextPos GetSelectionStart() const { return std::min(anchor, caret); }
    TextPos GetSelectionEnd() const { return std::max(anchor, caret); }

    // Told, once an operation that was not this model's is over, what it changed here: the lines,
    // and the caret and anchor as they moved with the text.
    void SetOuterChangeHook(OuterChangeHook hook) { outerChangeHook = std::move(hook); }

    // Caret and anchor at the start of the text, as for a text just read.
    CEditChange Reset();
    // The one way the caret moves: into the text (a line before the first is the text's start,
    // one after the last its end, a column is kept inside its line); `extend` keeps the anchor.
    // Where the caret already stands it changes nothing, the selection included.
    CEditChange MoveCaret(TextPos to, bool extend);
    // The selection from `anchor` to `caret`, each cut into the text as MoveCaret cuts; equal,
    // the caret alone stands there. A screen reader's way to the caret.
    CEditChange Select(TextPos anchor, TextPos caret);
    // What a key does. The moving keys take the anchor along unless `extend`; PageUp and
    // PageDown move by `pageLines`. Delete, Backspace, Tab and Enter are edits even when the
    // text stays as it was; all but Delete first take out the selection.
    CEditChange Press(EditKey key, bool extend = false, int32_t pageLines = 0);
    // A typed byte, over the selection: it is inserted as it is, whatever its value.
    CEditChange Type(char byte);
    // The anchor at the end of the text, the caret at its start.
    CEditChange SelectAll();
    // Takes the selection out of the text; the caret and the anchor meet at its start.
    CEditChange DeleteSelection();
    // The word at a place (or the run of blanks, or the one other character; at a line's end the
    // character before it) becomes the selection, the caret at its end.
    CEditChange SelectWord(TextPos at);
    // The line (cut to the text) with its line end becomes the selection.
    CEditChange SelectLine(int32_t line);
    // The caret to the start of a line, cut to the text's lines.
    CEditChange GoToLine(int32_t line);

    // What Copy puts on the clipboard: the selected text, lines separated by CR LF.
    std::string GetSelectedText() const;
    CTaken Cut();
    // Replaces the selection by a text in its inserted form (CLineBuffer::InsertedForm); the
    // caret ends just after it.
    CEditChange Paste(std::string_view text);

    // The text's history, whichever view made its steps; the caret and the selection go back to
    // where they were before the step taken back, or to where the step made again left them.
    bool CanUndo() const { return text->CanUndo(); }
    bool CanRedo() const { return text->CanRedo(); }
    CEditChange Undo();
    CEditChange Redo();

    // What a search starts with: the selection when it lies within a line, else the word at the
    // caret (empty when there is none).
    std::string GetSearchSeed() const;
    // Selects the next match after the selection (forward) or before it, going on from the other
    // end of the text when there is none that way.
    CFound Find(const CSearchQuery& query, bool forward);
    // Replaces the selection when it is a match, then finds the next one forward.
    CFound Replace(const CSearchQuery& query, std::string_view replacement);
    // Every match in the text, as one step; the caret at the first replacement's start.
    CReplacedAll ReplaceAll(const CSearchQuery& query, std::string_view replacement,
                            CTextLimits limits = {});

private:
    // Marks this model's own operations: their changes are its own to show.
    class COwnOperation;

    template <typename Steps>
    CEditChange Edit(CUndoHistory::Kind kind, bool mayJoin, Steps steps);
    // The primitives: every change of the text is one of them.
    TextPos Insert(TextPos at, std::string_view text);
    void Remove(TextPos start, TextPos end);
    CEditChange Place(TextPos newAnchor, TextPos newCaret);
    // A place cut into the text, as MoveCaret cuts it.
    TextPos Inside(TextPos to) const;
    CEditChange MoveThroughHistory(std::optional<TextSelection> (CTextDocument::*move)());

    void OnTextChanged(const CTextChange& change) override;
    void OnTextChangesDone() override;
    CEditChange TakeTold();

    void RemoveSelection(CEditChange& change);
    void InsertOverSelection(std::string_view text, CEditChange& change);
    void DeleteForward(CEditChange& change);
    void DeleteBackward(CEditChange& change);
    void NewLine(CEditChange& change);
    // Typing the byte at the caret begins a word: a new step of the history.
    bool BeginsWord(char byte) const;
    // Where a moving key takes the caret; nothing when it stays.
    std::optional<TextPos> Destination(EditKey key, int32_t pageLines) const;
    // Where Ctrl+Left and Ctrl+Right take the caret from `at`; nothing at the text's ends.
    std::optional<TextPos> WordLeftOf(TextPos at) const;
    std::optional<TextPos> WordRightOf(TextPos at) const;
    int32_t LineLength(int32_t line) const;
    TextPos TextEnd() const;

    CTextDocument* text;
    TextPos anchor;
    TextPos caret;
    OuterChangeHook outerChangeHook;
    bool ownOperation = false;
    // What the text's changes touched since the last operation ended.
    CEditChange told;
};
