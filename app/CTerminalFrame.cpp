#include "CTerminalFrame.h"

#include <QCloseEvent>

#include "platform/CMDIFrameWnd.h"
#include "platform/CWinApp.h"

CTerminalFrame::CTerminalFrame(std::function<CCmdTarget*()> servedProgram)
    : servedProgram(std::move(servedProgram)) {}

void CTerminalFrame::HideAndActivateBelow(CMDIFrameWnd& main) {
    // Looked up before hiding, while this frame still has its place among the shown windows.
    CMDIChildWnd* below = main.GetNextWindowBelow(this);
    hide();
    if (below != nullptr)
        below->ActivateFrame();
}

bool CTerminalFrame::OnCommand(int id) {
    if (CMDIChildWnd::OnCommand(id))
        return true;
    CCmdTarget* program = servedProgram();
    return program != nullptr && program->OnCommand(id);
}

bool CTerminalFrame::OnUpdateCommand(CCmdUI& ui) {
    if (CMDIChildWnd::OnUpdateCommand(ui))
        return true;
    CCmdTarget* program = servedProgram();
    return program != nullptr && program->OnUpdateCommand(ui);
}

void CTerminalFrame::closeEvent(QCloseEvent* event) {
    CWinApp* app = GetApp();
    if (app == nullptr || app->IsClosingAll() || app->GetMainWnd() == nullptr) {
        CMDIChildWnd::closeEvent(event); // the application is closing its windows
        return;
    }
    event->ignore();
    HideAndActivateBelow(*app->GetMainWnd());
}
