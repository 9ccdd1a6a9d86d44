#include "CDebugView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>

#include "CKavroDoc.h"
#include "platform/CDC.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"

namespace {
// Words that stand back from the rows they replace.
const QColor kEmptyTextColour(110, 110, 110);
constexpr int kEmptyTextIndent = 4;
} // namespace

CDebugView::CDebugView(std::initializer_list<CColumn> columns)
    : header(new QHeaderView(Qt::Horizontal, this)) {
    auto* headings = new QStandardItemModel(0, static_cast<int>(columns.size()), header);
    int column = 0;
    for (const CColumn& c : columns)
        headings->setHorizontalHeaderItem(column++, new QStandardItem(ToQt(c.heading)));
    header->setModel(headings);
    header->setObjectName(QStringLiteral("Headings"));
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(true);
    column = 0;
    for (const CColumn& c : columns) {
        header->resizeSection(column++, c.width);
        lastWidth = c.width;
    }
    connect(header, &QHeaderView::sectionResized, this, [this] {
        SetRowCount(rowCount);
        Invalidate();
    });
    LayOutHeader();
}

CKavroDoc* CDebugView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

int CDebugView::ColumnX(int column) const {
    return header->sectionPosition(column);
}

int CDebugView::RowWidth() const {
    // The last column stretches with the window: its width at the start is what the rows need.
    const int last = header->count() - 1;
    return last < 0 ? 0 : header->sectionPosition(last) + lastWidth;
}

bool CDebugView::IsPaused(const CKavroDoc& doc) {
    return doc.GetMachine().GetState() == VMState::Paused;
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
    rowCount = rows;
    SetScrollSizes(QSize(RowWidth(), kRowHeight * static_cast<int>(rows)));
}

std::pair<int, int> CDebugView::RowsIn(const QRect& area, size_t rows) {
    return {std::max(0, area.top() / kRowHeight),
            std::min(static_cast<int>(rows) - 1, area.bottom() / kRowHeight)};
}

void CDebugView::DrawEmptyText(CDC& dc, size_t rows) {
    const CKavroDoc* doc = GetKavroDoc();
    if (rows != 0 || doc == nullptr || IsPaused(*doc))
        return;
    dc.SetBkMode(CDC::BkMode::Transparent);
    dc.SetTextColor(OnSurface(kEmptyTextColour, GetSysColor(SysColor::Window)));
    dc.TextOut(kEmptyTextIndent, 0, EmptyText());
}

void CDebugView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    const int y = point.y() + GetScrollPosition().y();
    if (y >= 0)
        OnRowClicked(static_cast<size_t>(y / kRowHeight));
}

void CDebugView::LayOutHeader() {
    const int height = header->sizeHint().height();
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    header->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void CDebugView::resizeEvent(QResizeEvent* event) {
    CScrollView::resizeEvent(event);
    LayOutHeader();
}

void CDebugView::scrollContentsBy(int dx, int dy) {
    CScrollView::scrollContentsBy(dx, dy);
    header->setOffset(horizontalScrollBar()->value());
}
