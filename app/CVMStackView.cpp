/*
 * Lists the machine's stack in rows of fixed height, a row's number being the depth passed to
 * Peek. An update only resizes the scroll area to the current count. Painting turns the visible
 * values into strings under the machine's lock and draws them after its release, so no reference
 * into the stack outlives the lock.
 */
#include "CVMStackView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CKavroDoc.h"
#include "platform/CDC.h"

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

void CVMStackView::OnUpdate(CView* sender, long hint) {
    SetSizesFromStack();
    CScrollView::OnUpdate(sender, hint);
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
        first = std::max(0, area.top() / kRowHeight);
        // The count is read again here, since it may differ from the one the scroll area was sized
        // by; an empty stack gives -1 and no rows.
        const int last = std::min(stack.GetCount() - 1, area.bottom() / kRowHeight);
        for (int depth = first; depth <= last; ++depth)
            values.push_back(stack.Peek(depth).ToString());
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // values starts at the first visible row: with first 3, values[0] is depth 3 and is drawn
        // at y 60.
        const int depth = first + int(i);
        const int y = kRowHeight * depth;
        dc.TextOut(0, y, std::to_string(depth));
        dc.TextOut(kValueColumn, y, values[i]);
    }
}
