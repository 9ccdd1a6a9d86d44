/*
 * Maps each SysColor to a role of the application's palette, read afresh on every call; the Active
 * group is named explicitly, so the colours do not depend on which window has the focus.
 */
#include "SysColor.h"

#include <QApplication>
#include <QPalette>

QColor GetSysColor(SysColor which) {
    const QPalette palette = QApplication::palette();
    switch (which) {
    case SysColor::Window: return palette.color(QPalette::Active, QPalette::Base);
    case SysColor::WindowText: return palette.color(QPalette::Active, QPalette::Text);
    case SysColor::Highlight: return palette.color(QPalette::Active, QPalette::Highlight);
    case SysColor::HighlightText: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case SysColor::ButtonFace: return palette.color(QPalette::Active, QPalette::Button);
    }
    return Qt::white;
}
