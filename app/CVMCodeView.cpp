#include "CVMCodeView.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QContextMenuEvent>
#include <QMenu>

#include "CKavroDoc.h"
#include "document/CommandIds.h"
#include "editor/EditorWindows.h"
#include "platform/CDC.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"
#include "platform/SysColor.h"

namespace {
const QColor kMarker(0, 192, 0);

// What a row needs once the lock is gone: the operand is already formatted, while name is the
// pointer GetName returned, not a copy of the text.
struct CRow {
    int index;
    int line;
    const char* name;
    std::string operand;
};
} // namespace

const int CVMCodeView::kMenuCommands[2] = {cmd::kVmStep, cmd::kVmStepBack};

CKavroDoc* CVMCodeView::GetKavroDoc() const {
    return dynamic_cast<CKavroDoc*>(GetDocument());
}

int CVMCodeView::RowCount() const {
    const CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return 0;
    CVirtualMachine::CViewLock lock(doc->GetMachine());
    return doc->GetMachine().GetCodeCount();
}

void CVMCodeView::OnUpdate(CView* sender, long hint) {
    CKavroDoc* doc = GetKavroDoc();
    int count = 0;
    int pc = 0;
    bool paused = false;
    if (doc != nullptr) {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        count = doc->GetMachine().GetCodeCount();
        pc = doc->GetMachine().GetPc();
        paused = doc->GetMachine().GetState() == VMState::Paused;
    }
    SetRowCount(count);
    if (doc != nullptr) {
        const int height = RowHeight();
        const int y = height * pc;
        const QPoint scroll = GetScrollPosition();
        const QRect client = GetClientRect();
        if (y - scroll.y() < client.top())
            ScrollToPosition(QPoint(scroll.x(), y - client.top()));
        else if (y - scroll.y() > client.bottom() + 1 - height)
            ScrollToPosition(QPoint(scroll.x(), y + height - (client.bottom() + 1)));
    }
    if (!paused)
        toldPause = -1;
    else if (pc != toldPause && pc < count) {
        toldPause = pc;
        SetCurrentRow(pc);
    }
    CRowListView::OnUpdate(sender, hint);
}

void CVMCodeView::OnDraw(CDC& dc) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return;
    // Rows outside the area would be painted over nothing: only the visible ones are read, under
    // the machine's lock, and drawn after it.
    const QRect area = dc.GetClipBox();
    const int height = RowHeight();
    std::vector<CRow> rows;
    int pc;
    bool paused;
    {
        const CVirtualMachine& machine = doc->GetMachine();
        CVirtualMachine::CViewLock lock(machine);
        const auto [first, last] = RowsIn(area, machine.GetCodeCount());
        for (int i = first; i <= last; ++i) {
            const CVMCommand& command = machine.GetCode()[size_t(i)];
            CRow row{i, command.line, command.GetName(), {}};
            command.operand.Format(row.operand);
            rows.push_back(std::move(row));
        }
        pc = machine.GetPc();
        paused = machine.GetState() == VMState::Paused;
    }
    const QColor window = GetSysColor(SysColor::Window);
    // The green keeps the device context's text readable, light on a dark palette.
    const QColor marker = Separated(kMarker, DefaultTextColour());
    dc.SetBkMode(CDC::BkMode::Opaque);
    for (const CRow& row : rows) {
        dc.SetBkColor(paused && row.index == pc ? marker : window);
        const int y = height * row.index;
        dc.TextOut(0, y, std::to_string(row.index));
        dc.TextOut(Zoomed(kLineColumn), y, std::to_string(row.line));
        dc.TextOut(Zoomed(kNameColumn), y, row.name);
        dc.TextOut(Zoomed(kOperandColumn), y, row.operand);
    }
}

void CVMCodeView::contextMenuEvent(QContextMenuEvent* event) {
    CMDIFrameWnd* main = MainFrameOf(this);
    if (main == nullptr)
        return;
    QMenu menu(this);
    for (const int id : kMenuCommands)
        if (QAction* action = main->GetCommandAction(id))
            menu.addAction(action);
    main->UpdateMenu(&menu);
    menu.exec(event->globalPos());
}

QString CVMCodeView::AccessibleRowText(int row) const {
    const CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return {};
    const CVirtualMachine& machine = doc->GetMachine();
    CVirtualMachine::CViewLock lock(machine);
    if (row < 0 || row >= machine.GetCodeCount())
        return {};
    const CVMCommand& command = machine.GetCode()[size_t(row)];
    std::string operand;
    command.operand.Format(operand);
    return QStringLiteral("%1, строка %2, %3 %4")
        .arg(row)
        .arg(command.line)
        .arg(QString::fromLatin1(command.GetName()), ToQt(operand))
        .trimmed();
}

bool CVMCodeView::IsAccessibleRowMarked(int row) const {
    const CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return false;
    CVirtualMachine::CViewLock lock(doc->GetMachine());
    return doc->GetMachine().GetState() == VMState::Paused && doc->GetMachine().GetPc() == row;
}
