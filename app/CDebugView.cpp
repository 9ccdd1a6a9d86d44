#include "CDebugView.h"

#include "CKavroDoc.h"

CKavroDoc* CDebugView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

void CDebugView::SetRows(size_t rows) {
    rowCount = rows;
    SetRowCount(int(rows));
}

void CDebugView::OnInitialUpdate() {
    CRowListView::OnInitialUpdate();
    if (CKavroDoc* doc = GetKavroDoc())
        SetRows(Refresh(*doc));
}

void CDebugView::OnUpdate(CView* sender, long hint) {
    if (CKavroDoc* doc = GetKavroDoc())
        SetRows(Refresh(*doc));
    CRowListView::OnUpdate(sender, hint);
    accessible::RowsChanged(this);
}
