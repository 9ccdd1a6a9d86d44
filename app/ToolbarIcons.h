// The pictures of the toolbar's buttons (16 x 15) and the windows' icons: SVG files of the icons
// resource, drawn by Qt's SVG icon engine.
#pragma once

#include <QIcon>

// Null for a command without a picture.
QIcon ToolbarIcon(int commandId);
// 128: the main window; 129: program windows; 131: the terminal window.
QIcon WindowIcon(int resourceId);
