/*
 * Looks the application's main window up anew on each call and hands out that window, its active
 * editor or its status bar, with the caller's own fallback, or no effect, when there is none.
 */
#include "EditorWindows.h"

#include <QDialog>

#include "CShlView.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/CWinApp.h"

namespace {
CMDIFrameWnd* MainFrame() {
    CWinApp* app = CWinApp::Get();
    return app != nullptr ? app->GetMainWnd() : nullptr;
}
} // namespace

CShlView* ActiveEditorOr(CShlView* fallback) {
    if (CMDIFrameWnd* main = MainFrame())
        if (auto* active = dynamic_cast<CShlView*>(main->GetActiveView()))
            return active;
    // An active view of another type casts to null and ends here too.
    return fallback;
}

QWidget* MainWindowOf(QWidget* widget) {
    if (CMDIFrameWnd* main = MainFrame())
        return main;
    return widget != nullptr ? widget->window() : nullptr;
}

void ShowStatusMessage(const std::string& text) {
    if (CMDIFrameWnd* main = MainFrame())
        main->SetStatusMessage(text);
}

void ShowModeless(QDialog& dialog, QWidget& field) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    field.setFocus();
}
