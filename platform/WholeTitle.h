// A window manager cuts a title it has no room for: a small window is made wide enough for its
// title whole, with the window's icon and its buttons beside it.
#pragma once

class QWidget;

// The width a window needs to show its title whole.
int WidthForTitle(const QWidget& window);
// Makes the window no narrower than that.
void KeepTitleWhole(QWidget& window);
