// What one operation of the edit model changed, for its view: what to repaint and whether the
// document became modified.
#pragma once

#include <algorithm>
#include <cstdint>

struct CEditChange {
    // The operation was an edit: the text counts as modified even when no byte of it changed.
    bool edited = false;
    bool textChanged = false;
    // Lines were added or removed, so every line from firstLine on may have moved.
    bool linesMoved = false;
    bool caretMoved = false;
    // The selected range, and so what is highlighted.
    bool selectionChanged = false;
    // The lines, in the text as it now stands, whose text or highlight changed; none while
    // lastLine < firstLine.
    int32_t firstLine = 0;
    int32_t lastLine = -1;

    bool HasLines() const { return firstLine <= lastLine; }

    // Adds lines first..last (first not after last).
    void Touch(int32_t first, int32_t last) {
        if (HasLines()) {
            first = std::min(firstLine, first);
            last = std::max(lastLine, last);
        }
        firstLine = first;
        lastLine = last;
    }

    // Both changes, one after the other.
    CEditChange& operator|=(const CEditChange& later) {
        edited |= later.edited;
        textChanged |= later.textChanged;
        linesMoved |= later.linesMoved;
        caretMoved |= later.caretMoved;
        selectionChanged |= later.selectionChanged;
        if (later.HasLines())
            Touch(later.firstLine, later.lastLine);
        return *this;
    }
};
