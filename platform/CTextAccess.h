// What a view that paints its own text tells a screen reader: its lines, its caret and selection,
// and where on the screen a character stands. The view's accessible interface (CAccessibleText)
// reads it as a text of lines joined by line feeds.
#pragma once

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>

#include "text/TextPos.h"

class CTextAccess {
public:
    virtual ~CTextAccess() = default;

    virtual QAccessible::Role AccessibleRole() const = 0;
    virtual QString AccessibleName() const = 0;
    virtual QString AccessibleDescription() const { return {}; }
    virtual bool IsAccessibleReadOnly() const { return true; }

    virtual int AccessibleLineCount() const = 0;
    virtual QString AccessibleLine(int line) const = 0;
    // Its length in characters, without making its text.
    virtual int AccessibleLineLength(int line) const { return int(AccessibleLine(line).size()); }
    // Changes whenever a line does, or lines come or go.
    virtual uint64_t AccessibleRevision() const = 0;

    virtual TextPos AccessibleCaret() const = 0;
    // The other end of the selection; the caret when nothing is selected.
    virtual TextPos AccessibleAnchor() const { return AccessibleCaret(); }
    // Selects from `anchor` to `caret` (the two equal: moves the caret), where the view lets it.
    virtual void AccessibleSelect(TextPos anchor, TextPos caret) { (void)anchor, (void)caret; }
    virtual void AccessibleScrollTo(TextPos pos) { (void)pos; }

    // The cell of a character, and the place nearest to a point, in screen coordinates.
    virtual QRect AccessibleCellOnScreen(TextPos pos) const = 0;
    virtual TextPos AccessiblePlaceAt(QPoint screenPoint) const = 0;
};

// What the view tells as it happens, to a screen reader that listens (nothing is done while none
// does): the caret moved, the selection changed, the text changed (told as what was taken out
// and put in: lines first..last changed, and with `linesMoved` lines came or went from `first`
// on), text was added at the end, the name or description changed.
namespace accessible {
void CaretMoved(QWidget* view);
void SelectionChanged(QWidget* view);
void TextChanged(QWidget* view, int firstLine, int lastLine, bool linesMoved);
void TextAppended(QWidget* view, const QString& added);
void NameChanged(QWidget* view);
} // namespace accessible
