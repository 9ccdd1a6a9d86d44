#include "CTerminalFrame.h"

#include <QCloseEvent>

#include "platform/CMDIFrameWnd.h"
#include "platform/CWinApp.h"

void CTerminalFrame::HideAndActivateBelow(CMDIFrameWnd& main) {
    CMDIChildWnd* below = main.GetNextWindowBelow(this);
    hide();
    if (below != nullptr)
        below->ActivateFrame();
}

void CTerminalFrame::closeEvent(QCloseEvent* event) {
    CWinApp* app = CWinApp::Get();
    if (app == nullptr || app->IsClosingAll() || app->GetMainWnd() == nullptr) {
        CMDIChildWnd::closeEvent(event); // the application is closing its windows
        return;
    }
    event->ignore();
    HideAndActivateBelow(*app->GetMainWnd());
}
