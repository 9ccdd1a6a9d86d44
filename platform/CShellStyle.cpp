#include "CShellStyle.h"

#include <QApplication>

// The style underneath by name: a proxy owns its base, and the application owns its style.
CShellStyle::CShellStyle() : QProxyStyle(QApplication::style()->name()) {}

int CShellStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_DrawMenuBarSeparator:
    case SH_Workspace_FillSpaceOnMaximize: return 1;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void CShellStyle::Install() {
    if (dynamic_cast<CShellStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new CShellStyle);
}
