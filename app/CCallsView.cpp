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

CCallsView::CCallsView() : CDebugView({{"Вызов"_cp, 240}, {"Строка"_cp, 120}}) {}

const char* CCallsView::EmptyText() const {
    return "Цепочка вызовов видна, пока программа стоит на паузе."_cp;
}

// Only a paused program stands in a chain of calls.
size_t CCallsView::Refresh(CKavroDoc& doc) {
    const CVirtualMachine& machine = doc.GetMachine();
    if (!IsPaused(doc)) {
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
    const int32_t line = rows[size_t(row)].line;
    return line >= 1
               ? ToQt(rows[size_t(row)].name) + QStringLiteral(", строка ") + QString::number(line)
               : ToQt(rows[size_t(row)].name);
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
        dc.FillRect(QRect(0, y, std::max(RowsWidth(), area.right() + 1), RowHeight()),
                    CBrush(paper));
        dc.TextOut(ColumnX(kNameColumn), y, rows[size_t(i)].name);
        if (const int32_t line = rows[size_t(i)].line; line >= 1)
            dc.TextOut(ColumnX(kLineColumn), y, std::to_string(line));
    }
    DrawEmptyText(dc, rows.size());
}
