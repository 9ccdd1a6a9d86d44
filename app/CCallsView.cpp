#include "CCallsView.h"

#include <algorithm>
#include <string>

#include "CKavroDoc.h"
#include "editor/CKavroView.h"
#include "platform/CDC.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"
#include "platform/SysColor.h"
#include "text/Cp1251.h"

size_t CCallsView::Refresh(CKavroDoc& doc) {
    const CVirtualMachine& machine = doc.GetMachine();
    if (machine.GetState() == VMState::Running) {
        model.Clear();
    } else {
        CVirtualMachine::CViewLock lock(machine);
        model.Capture(machine);
    }
    return model.Rows().size();
}

void CCallsView::ChooseRow(size_t row) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr || row >= model.Rows().size())
        return;
    const int32_t line = model.Rows()[row].line;
    SetCurrentRow(int(row));
    doc->ChooseFrame(static_cast<int>(row));
    if (CKavroView* editor = doc->GetEditorView(); editor != nullptr && line >= 1)
        editor->MoveCaret(line - 1, 0, false);
}

int CCallsView::CurrentFrameRow() const {
    const CKavroDoc* doc = GetKavroDoc();
    const int chosen = doc != nullptr ? doc->GetChosenFrame() : -1;
    return chosen < 0 ? static_cast<int>(model.Rows().size()) - 1 : chosen;
}

QString CCallsView::AccessibleRowText(int row) const {
    const auto& rows = model.Rows();
    if (row < 0 || size_t(row) >= rows.size())
        return {};
    return ToQt(rows[size_t(row)].name) + QStringLiteral(", строка ") +
           QString::number(rows[size_t(row)].line);
}

void CCallsView::OnDraw(CDC& dc) {
    const auto& rows = model.Rows();
    const int current = CurrentFrameRow();
    const QRect area = dc.GetClipBox();
    const auto [first, last] = RowsIn(area, int(rows.size()));
    dc.SetBkMode(CDC::BkMode::Opaque);
    for (int i = first; i <= last; ++i) {
        const bool marked = i == current;
        const QColor paper = GetReadableSysColor(marked ? SysColor::Highlight : SysColor::Window);
        dc.SetTextColor(
            GetReadableSysColor(marked ? SysColor::HighlightText : SysColor::WindowText));
        dc.SetBkColor(paper);
        const int y = RowHeight() * i;
        dc.FillRect(QRect(0, y, std::max(Zoomed(RowWidth()), area.right() + 1), RowHeight()),
                    CBrush(paper));
        dc.TextOut(0, y, rows[size_t(i)].name);
        dc.TextOut(Zoomed(kLineColumn), y, "строка "_cp + std::to_string(rows[size_t(i)].line));
    }
}
