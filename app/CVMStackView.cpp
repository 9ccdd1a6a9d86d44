#include "CVMStackView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CKavroDoc.h"
#include "platform/CDC.h"
#include "platform/QtText.h"

CKavroDoc* CVMStackView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

int CVMStackView::RowCount() const {
    const CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return 0;
    CVirtualMachine::CViewLock lock(doc->GetMachine());
    return doc->GetMachine().GetStack().GetCount();
}

void CVMStackView::OnUpdate(CView* sender, long hint) {
    SetRowCount(RowCount());
    CRowListView::OnUpdate(sender, hint);
    accessible::RowsChanged(this);
}

void CVMStackView::OnDraw(CDC& dc) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return;
    // Rows outside the area would be painted over nothing: only the visible ones are read, under
    // the machine's lock, and drawn after it.
    const QRect area = dc.GetClipBox();
    std::vector<std::string> values;
    int first;
    {
        const CVirtualMachine& machine = doc->GetMachine();
        CVirtualMachine::CViewLock lock(machine);
        const CVMStack& stack = machine.GetStack();
        const auto rows = RowsIn(area, stack.GetCount());
        first = rows.first;
        for (int depth = first; depth <= rows.second; ++depth)
            values.push_back(stack.Peek(depth).ToString());
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int depth = first + int(i);
        const int y = RowHeight() * depth;
        dc.TextOut(0, y, std::to_string(depth));
        dc.TextOut(Zoomed(kValueColumn), y, values[i]);
    }
}

QString CVMStackView::AccessibleRowText(int row) const {
    const CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return {};
    const CVirtualMachine& machine = doc->GetMachine();
    CVirtualMachine::CViewLock lock(machine);
    const CVMStack& stack = machine.GetStack();
    if (row < 0 || row >= stack.GetCount())
        return {};
    return QStringLiteral("%1: %2").arg(row).arg(ToQt(stack.Peek(row).ToString()));
}
