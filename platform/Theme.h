// The look of the whole IDE (Вид → Оформление): the desktop's own palette, as it always was, or
// one of the program's three, light, dark and of high contrast. Each names the least contrast its
// text, marks and pictures must reach against what they stand on; the colours designed for a
// light window are brought to it (platform/ReadableColour).
#pragma once

#include <QPalette>
#include <array>

enum class Theme { System, Light, Dark, HighContrast };

inline constexpr std::array kThemes = {Theme::System, Theme::Light, Theme::Dark,
                                       Theme::HighContrast};

// The theme in force.
Theme CurrentTheme();
// Makes `theme` the application's: its palette (for System, the one the desktop gave), kept in
// the settings for the next start; every window is told.
void UseTheme(Theme theme);
// At start: the theme the settings name, the user's own or else the system-wide defaults; a name
// the program does not know keeps the desktop's palette.
void UseThemeFromSettings();

// The theme's name in the settings file: "system", "light", "dark", "high-contrast".
const char* ThemeSettingName(Theme theme);
// The palette a theme of the program's own gives every window (System: the desktop's).
QPalette ThemePalette(Theme theme);

// The least contrast of text with what it stands on: 5.5:1 on the desktop's dark palettes and in
// the light and dark themes, 7.5:1 with high contrast (the guidelines ask 4.5 and 7: the margin
// keeps small antialiased letters above them).
double ThemeTextContrast();
// The least contrast of a toolbar picture's outline with the toolbar (the guidelines ask 3).
double ThemeIconContrast();
// Whether the designed colours stand as drawn on a light window: the desktop's palette keeps
// them; the program's themes bring every colour to their contrast.
bool ThemeKeepsDesignedColours();
