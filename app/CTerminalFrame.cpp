/*
 * Turns a close request into hiding, and passes on commands the frame does not handle to the
 * program the terminal serves. That program is looked up anew for each command, since it changes
 * as programs begin and end their waits.
 */
#include "CTerminalFrame.h"

#include <QCloseEvent>

#include "CKavroApp.h"
#include "CKavroDoc.h"
#include "CMainFrame.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/CWinApp.h"

void CTerminalFrame::HideAndActivateBelow(CMDIFrameWnd& main) {
    // Looked up before hiding, while this frame still has its place among the shown windows.
    CMDIChildWnd* below = main.GetNextWindowBelow(this);
    hide();
    if (below != nullptr)
        below->ActivateFrame();
}

namespace {
CKavroDoc* ServedProgram() {
    CKavroApp* app = CKavroApp::Get();
    return app != nullptr && app->GetMainFrame() != nullptr
               ? app->GetMainFrame()->GetServedProgram()
               : nullptr;
}
} // namespace

bool CTerminalFrame::OnCommand(int id) {
    if (CMDIChildWnd::OnCommand(id))
        return true;
    CKavroDoc* program = ServedProgram();
    return program != nullptr && program->OnCommand(id);
}

bool CTerminalFrame::OnUpdateCommand(CCmdUI& ui) {
    if (CMDIChildWnd::OnUpdateCommand(ui))
        return true;
    CKavroDoc* program = ServedProgram();
    return program != nullptr && program->OnUpdateCommand(ui);
}

void CTerminalFrame::closeEvent(QCloseEvent* event) {
    CWinApp* app = CWinApp::Get();
    if (app == nullptr || app->IsClosingAll() || app->GetMainWnd() == nullptr) {
        CMDIChildWnd::closeEvent(event); // the application is closing its windows
        return;
    }
    // An ignored close event leaves the widget alive, so the terminal's text and view are still
    // there when it is shown again.
    event->ignore();
    HideAndActivateBelow(*app->GetMainWnd());
}
