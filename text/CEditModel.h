// The editing of one view over a text, without any windowing: the caret and the anchor of the
// selection, what every key does, and the clipboard's text. The text is not the model's own: it
// works on a buffer it is given, which several views, each with a model of its own, may share.
//
// Every change of the text goes through the two primitives Insert and Remove, inside Edit, which
// knows the caret and anchor before and after the whole edit; the caret and anchor change only
// through Place. Each operation returns what it changed.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "CEditChange.h"
#include "CLineBuffer.h"
#include "EditKey.h"
#include "TextPos.h"

class CEditModel {
public:
    // A selection taken out of the text, with what taking it changed.
    struct CTaken {
        std::string text;
        CEditChange change;
    };

    explicit CEditModel(CLineBuffer& buffer) : buffer(&buffer) {}

    CLineBuffer& GetBuffer() { return *buffer; }
    const CLineBuffer& GetBuffer() const { return *buffer; }
    TextPos GetCaret() const { return caret; }
    TextPos GetAnchor() const { return anchor; }
    bool HasSelection() const { return anchor != caret; }
    TextPos GetSelectionStart() const { return std::min(anchor, caret); }
    TextPos GetSelectionEnd() const { return std::max(anchor, caret); }

    // Caret and anchor at the start of the text, as for a text just read.
    CEditChange Reset();
    // The one way the caret moves: into the text (a line before the first is the text's start,
    // one after the last its end, a column is kept inside its line); `extend` keeps the anchor.
    // Where the caret already stands it changes nothing, the selection included.
    CEditChange MoveCaret(TextPos to, bool extend);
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

    // What Copy puts on the clipboard: the selected text, lines separated by CR LF.
    std::string GetSelectedText() const;
    CTaken Cut();
    // Replaces the selection by a text in its inserted form (CLineBuffer::InsertedForm); the
    // caret ends just after it.
    CEditChange Paste(std::string_view text);

private:
    template <typename Steps>
    CEditChange Edit(Steps steps);
    // The primitives: every change of the text is one of them.
    TextPos Insert(TextPos at, std::string_view text, CEditChange& change);
    void Remove(TextPos start, TextPos end, CEditChange& change);
    CEditChange Place(TextPos newAnchor, TextPos newCaret);

    void RemoveSelection(CEditChange& change);
    void InsertOverSelection(std::string_view text, CEditChange& change);
    void DeleteForward(CEditChange& change);
    void DeleteBackward(CEditChange& change);
    void NewLine(CEditChange& change);
    // Where a moving key takes the caret; nothing when it stays.
    std::optional<TextPos> Destination(EditKey key, int32_t pageLines) const;
    int32_t LineLength(int32_t line) const;
    TextPos TextEnd() const;

    CLineBuffer* buffer;
    TextPos anchor;
    TextPos caret;
};
