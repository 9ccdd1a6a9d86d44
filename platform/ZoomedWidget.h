// A window or a pane of widgets that is not one of the scrolling views (the help, the tasks)
// zooms with the IDE: its font follows its pane's zoom, Ctrl and the wheel zoom it anywhere in
// it, and a window of its own takes Ctrl++, Ctrl+-, Ctrl+0 (inside the main window the menu's
// commands act on it while it holds the focus).
#pragma once

#include <optional>

#include "CZoom.h"

class QWidget;

void ZoomWithIde(QWidget& widget, ZoomPane pane);
// The pane of the zooming widget that holds the focus, if one does.
std::optional<ZoomPane> FocusedZoomPane();
