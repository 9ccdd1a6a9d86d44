#include "CVMStackView.h"

#include <string>
#include <vector>

#include "CKavroDoc.h"
#include "app/platform/CDC.h"

CKavroDoc* CVMStackView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

void CVMStackView::SetSizesFromStack() {
    CKavroDoc* doc = GetKavroDoc();
    int count = 0;
    if (doc != nullptr) {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        count = doc->GetMachine().GetStack().GetCount();
    }
    SetScrollSizes(QSize(kWidth, kRowHeight * count));
}

void CVMStackView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    SetSizesFromStack();
}

void CVMStackView::OnUpdate(CView* sender, long hint) {
    SetSizesFromStack();
    CScrollView::OnUpdate(sender, hint);
}

void CVMStackView::OnDraw(CDC& dc) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return;
    std::vector<std::string> values;
    {
        const CVirtualMachine& machine = doc->GetMachine();
        CVirtualMachine::CViewLock lock(machine);
        const CVMStack& stack = machine.GetStack();
        for (int depth = 0; depth < stack.GetCount(); ++depth)
            values.push_back(stack.Peek(depth).ToString());
    }
    for (size_t depth = 0; depth < values.size(); ++depth) {
        const int y = kRowHeight * int(depth);
        dc.TextOut(0, y, std::to_string(depth));
        dc.TextOut(kValueColumn, y, values[depth]);
    }
}
