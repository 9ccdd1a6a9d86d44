#include "CRowListView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "CMDIChildWnd.h"
#include "ReadableColour.h"

namespace {
// Pixels at any zoom: a wider frame would reach into the row's letters.
constexpr int kFocusFrame = 2;
} // namespace

void CRowListView::TakeFont() {
    setFont(CZoom::Scaled(QApplication::font(), GetZoomPane()));
}

void CRowListView::OnInitialUpdate() {
    TakeFont();
    CScrollView::OnInitialUpdate();
}

void CRowListView::OnLookChanged() {
    TakeFont();
    OnUpdate(nullptr, 0);
}

void CRowListView::SetRowCount(int rows) {
    SetScrollSizes(QSize(RowsWidth(), RowHeight() * rows));
    if (current >= rows)
        current = std::max(0, rows - 1);
}

std::pair<int, int> CRowListView::RowsIn(const QRect& area, int rows) const {
    const int height = RowHeight();
    return {std::max(0, area.top() / height), std::min(rows - 1, area.bottom() / height)};
}

void CRowListView::SetCurrentRow(int row) {
    const int rows = RowCount();
    row = std::clamp(row, 0, std::max(0, rows - 1));
    if (row == current)
        return;
    InvalidateCurrentRow();
    current = row;
    // Into sight, as the editor keeps its caret.
    const int top = row * RowHeight();
    QPoint scroll = GetScrollPosition();
    const int height = GetClientRect().height();
    if (top < scroll.y())
        scroll.setY(top);
    else if (top + RowHeight() > scroll.y() + height)
        scroll.setY(top + RowHeight() - height);
    if (scroll != GetScrollPosition())
        ScrollToPosition(scroll);
    InvalidateCurrentRow();
    accessible::CurrentRowChanged(this);
}

bool CRowListView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    (void)modifiers;
    const int page = std::max(1, GetClientRect().height() / RowHeight() - 1);
    switch (key) {
    case Qt::Key_Up: SetCurrentRow(current - 1); return true;
    case Qt::Key_Down: SetCurrentRow(current + 1); return true;
    case Qt::Key_PageUp: SetCurrentRow(current - page); return true;
    case Qt::Key_PageDown: SetCurrentRow(current + page); return true;
    case Qt::Key_Home: SetCurrentRow(0); return true;
    case Qt::Key_End: SetCurrentRow(RowCount() - 1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current < RowCount())
            OnRowChosen(current);
        return true;
    default: return false;
    }
}

void CRowListView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    const int y = point.y() + GetScrollPosition().y();
    if (y < 0)
        return;
    const int row = y / RowHeight();
    if (row < RowCount()) {
        SetCurrentRow(row);
        OnRowChosen(row);
    }
}

QRect CRowListView::CurrentRowRect() const {
    const QPoint scroll = GetScrollPosition();
    return QRect(-scroll.x(), current * RowHeight() - scroll.y(),
                 std::max(GetTotalSize().width(), GetClientRect().width() + scroll.x()),
                 RowHeight());
}

void CRowListView::InvalidateCurrentRow() {
    InvalidateRect(CurrentRowRect());
}

void CRowListView::paintEvent(QPaintEvent* event) {
    CScrollView::paintEvent(event);
    if (!hasFocus() || current >= RowCount())
        return;
    // Where the keys stand, in the text's own colour: seen on any row and any theme.
    QPainter painter(viewport());
    const int width = kFocusFrame;
    painter.setPen(QPen(GetReadableSysColor(SysColor::WindowText), width, Qt::SolidLine,
                        Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRect frame =
        CurrentRowRect().adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2);
    painter.drawRect(
        frame.intersected(GetClientRect().adjusted(width / 2, 0, -(width + 1) / 2, 0)));
}

QString CRowListView::AccessibleName() const {
    const CMDIChildWnd* frame = GetParentFrame();
    return frame != nullptr ? frame->windowTitle() : QString();
}

QRect CRowListView::AccessibleRowOnScreen(int row) const {
    const QPoint scroll = GetScrollPosition();
    const QRect rect(-scroll.x(), row * RowHeight() - scroll.y(),
                     std::max(GetTotalSize().width(), GetClientRect().width()), RowHeight());
    return QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int CRowListView::AccessibleCurrentRow() const {
    return current < RowCount() ? current : -1;
}
