#include "CTerminalFrame.h"

#include <QCloseEvent>

#include "app/platform/CMDIFrameWnd.h"
#include "app/platform/CWinApp.h"

void CTerminalFrame::closeEvent(QCloseEvent* event) {
    CWinApp* app = CWinApp::Get();
    if (app == nullptr || app->IsClosingAll() || app->GetMainWnd() == nullptr) {
        CMDIChildWnd::closeEvent(event); // the application is closing its windows
        return;
    }
    event->ignore();
    CMDIChildWnd* below = app->GetMainWnd()->GetNextWindowBelow(this);
    hide();
    if (below != nullptr)
        below->ActivateFrame();
}
