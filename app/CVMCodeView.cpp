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
#include "platform/ReadableColour.h"
#include "platform/SysColor.h"

namespace {
const QColor kMarker(0, 192, 0);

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

void CVMCodeView::OnUpdate(CView* sender, long hint) {
    CKavroDoc* doc = GetKavroDoc();
    int count = 0;
    int pc = 0;
    if (doc != nullptr) {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        count = doc->GetMachine().GetCodeCount();
        pc = doc->GetMachine().GetPc();
    }
    SetScrollSizes(QSize(kWidth, kRowHeight * count));
    if (doc != nullptr) {
        const int y = kRowHeight * pc;
        const QPoint scroll = GetScrollPosition();
        const QRect client = GetClientRect();
        if (y - scroll.y() < client.top())
            ScrollToPosition(QPoint(scroll.x(), y - client.top()));
        else if (y - scroll.y() > client.bottom() + 1 - kRowHeight)
            ScrollToPosition(QPoint(scroll.x(), y + kRowHeight - (client.bottom() + 1)));
    }
    CScrollView::OnUpdate(sender, hint);
}

void CVMCodeView::OnDraw(CDC& dc) {
    CKavroDoc* doc = GetKavroDoc();
    if (doc == nullptr)
        return;
    // Rows outside the area would be painted over nothing: only the visible ones are read, under
    // the machine's lock, and drawn after it.
    const QRect area = dc.GetClipBox();
    std::vector<CRow> rows;
    int pc;
    bool paused;
    {
        const CVirtualMachine& machine = doc->GetMachine();
        CVirtualMachine::CViewLock lock(machine);
        const int count = machine.GetCodeCount();
        const int first = std::max(0, area.top() / kRowHeight);
        const int last = std::min(count - 1, area.bottom() / kRowHeight);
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
        const int y = kRowHeight * row.index;
        dc.TextOut(0, y, std::to_string(row.index));
        dc.TextOut(kLineColumn, y, std::to_string(row.line));
        dc.TextOut(kNameColumn, y, row.name);
        dc.TextOut(kOperandColumn, y, row.operand);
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
