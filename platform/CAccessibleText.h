// The accessible interface of a view that paints its own text (CTextAccess): a text, editable or
// read-only, with its caret, its selection and its lines, as Qt hands it on to the desktop's
// screen readers (AT-SPI on Linux). Offsets count characters of the lines joined by line feeds.
#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <vector>

#include "CTextAccess.h"

class CAccessibleText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    CAccessibleText(QWidget* view, CTextAccess& source);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text which) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    int OffsetOf(TextPos pos) const;
    TextPos PlaceOf(int offset) const;
    // Tells what changed in the text since it was last told: the part taken out and the part put
    // in, between what stayed the same before and after it. Only lines first..last are looked
    // at, unless lines came or went: then every line from `first` on.
    void TellTextChanged(int first, int last, bool linesMoved);

private:
    // The offsets of the lines' starts, taken again when the text's revision changes.
    void Index() const;
    // Line `line` with its line feed (none after the last), from its offset on.
    QString LineWithFeed(int line, int* startOffset, int* endOffset) const;

    CTextAccess& source;
    mutable std::vector<int> starts;
    mutable int count = 0;
    mutable uint64_t indexed = ~uint64_t(0);
    // The lines as a screen reader was last told of them, taken whole when it first asks.
    void TakeLines();
    std::vector<QString> told;
};
