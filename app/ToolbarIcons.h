// The pictures of the toolbar's buttons (16 x 15) and the windows' icons, drawn here.
#pragma once

#include <QIcon>

QIcon ToolbarIcon(int commandId);
// 128: the main window; 129: program windows; 131: the terminal window.
QIcon WindowIcon(int resourceId);
