#include "WholeTitle.h"

#include <QWidget>
#include <algorithm>

namespace {
// What a window manager's title bar takes beside the title: the window's icon and its three
// buttons, with room to spare.
constexpr int kTitleBarExtras = 160;
} // namespace

int WidthForTitle(const QWidget& window) {
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

void KeepTitleWhole(QWidget& window) {
    window.setMinimumWidth(std::max(window.minimumWidth(), WidthForTitle(window)));
}
