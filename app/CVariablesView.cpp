#include "CVariablesView.h"

#include "CKavroDoc.h"
#include "platform/CDC.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"
#include "platform/SysColor.h"
#include "text/Cp1251.h"

namespace {
const QColor kChanged(200, 0, 0);
} // namespace

CVariablesView::CVariablesView()
    : CDebugView({{"Имя"_cp, 220}, {"Тип"_cp, 140}, {"Значение"_cp, 280}}) {}

const char* CVariablesView::EmptyText() const {
    return "Переменные видны, пока программа стоит на паузе."_cp;
}

// A new picture at each pause, or when another frame was chosen; none while the program runs
// and once it has stopped: its values are of no pause any more.
size_t CVariablesView::Refresh(CKavroDoc& doc) {
    const CVirtualMachine& machine = doc.GetMachine();
    if (!IsPaused(doc)) {
        model.Clear();
        capturedPause = 0;
    } else {
        CVirtualMachine::CViewLock lock(machine);
        if (capturedPause != doc.GetPauseSerial()) {
            model.Capture(machine, doc.GetChosenFrame(), capturedRun == doc.GetRunSerial());
            capturedPause = doc.GetPauseSerial();
            capturedRun = doc.GetRunSerial();
        } else if (model.Frame() != doc.GetChosenFrame()) {
            model.ShowFrame(machine, doc.GetChosenFrame());
        }
    }
    return model.Rows().size();
}

void CVariablesView::ToggleRow(size_t row) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr || !IsPaused(*doc))
        return;
    {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        model.Toggle(doc->GetMachine(), row);
    }
    SetRows(model.Rows().size());
    Invalidate();
    accessible::RowsChanged(this);
}

void CVariablesView::OnDraw(CDC& dc) {
    const auto& rows = model.Rows();
    const auto [first, last] = RowsIn(dc.GetClipBox(), int(rows.size()));
    const QColor text = GetReadableSysColor(SysColor::WindowText);
    const QColor changed = OnSurface(kChanged, GetSysColor(SysColor::Window));
    dc.SetBkMode(CDC::BkMode::Transparent);
    for (int i = first; i <= last; ++i) {
        const CVariableRow& row = rows[size_t(i)];
        const int y = RowHeight() * i;
        const int x = ColumnX(kNameColumn) + Zoomed(kIndent) * row.depth;
        dc.SetTextColor(text);
        dc.TextOut(x, y, row.expandable ? (row.expanded ? "-" : "+") : " ");
        dc.TextOut(x + Zoomed(kIndent), y, row.name);
        dc.TextOut(ColumnX(kTypeColumn), y, row.type);
        dc.SetTextColor(row.changed ? changed : text);
        dc.TextOut(ColumnX(kValueColumn), y, row.value);
    }
    DrawEmptyText(dc, rows.size());
}

QString CVariablesView::AccessibleRowText(int index) const {
    const auto& rows = model.Rows();
    if (index < 0 || size_t(index) >= rows.size())
        return {};
    const CVariableRow& row = rows[size_t(index)];
    QString text = ToQt(row.name) + QStringLiteral(", ") + ToQt(row.type) + QStringLiteral(", ") +
                   ToQt(row.value);
    if (row.expandable)
        text += row.expanded ? QStringLiteral(", открыт") : QStringLiteral(", закрыт");
    if (row.changed)
        text += QStringLiteral(", изменилось");
    return text;
}
