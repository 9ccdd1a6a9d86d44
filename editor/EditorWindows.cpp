#include "EditorWindows.h"

#include <QDialog>

#include "CShlView.h"
#include "platform/CMDIFrameWnd.h"

CMDIFrameWnd* MainFrameOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (auto* main = dynamic_cast<const CMDIFrameWnd*>(w))
            return const_cast<CMDIFrameWnd*>(main);
    return nullptr;
}

CShlView* ActiveEditorOr(const QWidget* widget, CShlView* fallback) {
    if (CMDIFrameWnd* main = MainFrameOf(widget))
        if (auto* active = dynamic_cast<CShlView*>(main->GetActiveView()))
            return active;
    return fallback;
}

QWidget* MainWindowOf(QWidget* widget) {
    if (CMDIFrameWnd* main = MainFrameOf(widget))
        return main;
    return widget != nullptr ? widget->window() : nullptr;
}

void ShowStatusMessage(const QWidget* widget, const std::string& text) {
    if (CMDIFrameWnd* main = MainFrameOf(widget))
        main->SetStatusMessage(text);
}

void ShowModeless(QDialog& dialog, QWidget& field) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    field.setFocus();
}
