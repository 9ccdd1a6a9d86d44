// The application's style: the platform's own, with two changes the shell relies on. The menus
// after a separator stand at the menu bar's right end as real menus of the bar, so the mouse
// slides onto them and the arrow keys reach them like the others; and a maximized document window
// keeps its own title bar, so its buttons never take the menu bar's corner and the main window's
// title stays its own.
#pragma once

#include <QProxyStyle>

class CShellStyle : public QProxyStyle {
public:
    // Wraps the application's current style.
    CShellStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // Makes it the application's style, once.
    static void Install();
};
