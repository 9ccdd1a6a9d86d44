// Colours that keep text readable on any palette. Readability is the contrast ratio of the Web
// Content Accessibility Guidelines: (lighter + 0.05) / (darker + 0.05) of the two colours'
// relative luminances, at least the theme's for text (platform/Theme).
//
// The program's designed colours were chosen for a light window, and stay as they are on one
// while the desktop's palette is in force. On a dark window, and in the program's own themes,
// each is moved, its hue and saturation kept, just until it stands out.
#pragma once

#include <QColor>

#include "SysColor.h"
#include "Theme.h"

double RelativeLuminance(QColor colour);
double ContrastRatio(QColor a, QColor b);
// Whether white stands out on the colour better than black.
bool IsDark(QColor colour);

// `colour` when it stands out from `other` at `ratio`; else the colour of its hue and saturation
// whose lightness, moved away from `other`'s, is the nearest that does.
QColor Separated(QColor colour, QColor other, double ratio = ThemeTextContrast());
// A colour designed for a light window, as drawn on `surface`: as designed on a light surface
// of the desktop's palette, separated from any other.
QColor OnSurface(QColor designed, QColor surface);

// The system colours as text is drawn in them: on a dark window, and in the program's themes,
// the window's text and the highlight are separated from what they stand on; else the
// palette's own.
QColor GetReadableSysColor(SysColor which);
// What a device context on the screen draws text in before it is told: black on white on a
// light window of the desktop's palette, else the window's readable text on the window.
QColor DefaultTextColour();
QColor DefaultBkColour();
