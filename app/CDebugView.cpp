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
    for (const CColumn& c : columns) {
        headings->setHorizontalHeaderItem(column++, new QStandardItem(ToQt(c.heading)));
        widths.push_back(c.width);
    }
    header->setModel(headings);
    header->setObjectName(QStringLiteral("Headings"));
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(true);
    for (size_t i = 0; i < widths.size(); ++i)
        header->resizeSection(int(i), widths[i]);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        SetRows(rowCount);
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

int CDebugView::RowsWidth() const {
    // The last column stretches with the window: its width at the start is what the rows need.
    const int last = header->count() - 1;
    return last < 0 ? 0 : header->sectionPosition(last) + Zoomed(widths.back());
}

bool CDebugView::IsPaused(const CKavroDoc& doc) {
    return doc.GetMachine().GetState() == VMState::Paused;
}

void CDebugView::SizeColumns() {
    header->setFont(font());
    for (size_t i = 0; i + 1 < widths.size(); ++i)
        header->resizeSection(int(i), Zoomed(widths[i]));
    LayOutHeader();
}

void CDebugView::OnInitialUpdate() {
    CRowListView::OnInitialUpdate();
    SizeColumns();
    if (CKavroDoc* doc = GetKavroDoc())
        SetRows(Refresh(*doc));
}

void CDebugView::OnLookChanged() {
    CRowListView::OnLookChanged();
    SizeColumns();
}

void CDebugView::OnUpdate(CView* sender, long hint) {
    if (CKavroDoc* doc = GetKavroDoc())
        SetRows(Refresh(*doc));
    CRowListView::OnUpdate(sender, hint);
    accessible::RowsChanged(this);
}

void CDebugView::SetRows(size_t rows) {
    rowCount = rows;
    SetRowCount(int(rows));
}

void CDebugView::DrawEmptyText(CDC& dc, size_t rows) {
    const CKavroDoc* doc = GetKavroDoc();
    if (rows != 0 || doc == nullptr || IsPaused(*doc))
        return;
    dc.SetBkMode(CDC::BkMode::Transparent);
    dc.SetTextColor(OnSurface(kEmptyTextColour, GetSysColor(SysColor::Window)));
    dc.TextOut(Zoomed(kEmptyTextIndent), 0, EmptyText());
}

void CDebugView::LayOutHeader() {
    const int height = header->sizeHint().height();
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    header->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void CDebugView::resizeEvent(QResizeEvent* event) {
    CRowListView::resizeEvent(event);
    LayOutHeader();
}

void CDebugView::scrollContentsBy(int dx, int dy) {
    CRowListView::scrollContentsBy(dx, dy);
    header->setOffset(horizontalScrollBar()->value());
}
