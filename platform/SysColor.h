// The system colours, taken from the application's palette.
#pragma once

#include <QColor>

enum class SysColor { Window, WindowText, Highlight, HighlightText, ButtonFace };

QColor GetSysColor(SysColor which);
