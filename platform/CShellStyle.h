// The application's style: the platform's own, with the changes the shell relies on. The menus
// after a separator stand at the menu bar's right end as real menus of the bar, so the mouse
// slides onto them and the arrow keys reach them like the others; a maximized document window
// keeps its own title bar, so its buttons never take the menu bar's corner and the main window's
// title stays its own; and a menu item with a check mark shows a box in the item's own text
// colour, a heavy tick in it while checked, also where the item has a picture (which the style
// underneath would draw instead), so that a checked item is never taken for an unchecked one; and a
// document window's title and buttons, which the style underneath writes in white on an active
// bar and in black on an inactive one, stand out in every theme: an active bar's highlight is
// darkened where white would not stand out from it, and on a dark palette an inactive bar is
// drawn in white on a grey a little lighter than the window.
#pragma once

#include <QProxyStyle>

class CShellStyle : public QProxyStyle {
public:
    // Wraps the application's current style.
    CShellStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    // Makes it the application's style, once.
    static void Install();
};
