/*
 * Turns updates of the document into a scrollable list: the derived view's Refresh gives the row
 * count, which sets the scroll height, and positions are divided by the row height to find rows.
 */
#include "CDebugView.h"

#include <algorithm>

#include "CKavroDoc.h"

CKavroDoc* CDebugView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

void CDebugView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    if (CKavroDoc* doc = GetKavroDoc())
        SetRowCount(Refresh(*doc));
}

void CDebugView::OnUpdate(CView* sender, long hint) {
    if (CKavroDoc* doc = GetKavroDoc())
        SetRowCount(Refresh(*doc));
    CScrollView::OnUpdate(sender, hint);
}

void CDebugView::SetRowCount(size_t rows) {
    SetScrollSizes(QSize(RowWidth(), kRowHeight * static_cast<int>(rows)));
}

// For 10 rows, y 30 to 65 gives rows 1 to 3. Without rows the last is -1, so a loop over the pair
// does nothing.
std::pair<int, int> CDebugView::RowsIn(const QRect& area, size_t rows) {
    return {std::max(0, area.top() / kRowHeight),
            std::min(static_cast<int>(rows) - 1, area.bottom() / kRowHeight)};
}

void CDebugView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    const int y = point.y() + GetScrollPosition().y();
    if (y >= 0)
        OnRowClicked(static_cast<size_t>(y / kRowHeight));
}
