#include "Theme.h"

#include <QApplication>
#include <QSettings>
#include <optional>

#include "LookWatch.h"
#include "ReadableColour.h"

namespace {
const QString kThemeKey = QStringLiteral("Settings/Theme");

// By theme: its name in the settings, its contrasts for text and for pictures.
struct CThemeRow {
    Theme theme;
    const char* name;
    double text;
    double icons;
};

constexpr CThemeRow kThemeRows[] = {
    {Theme::System, "system", 5.5, 3.5},
    {Theme::Light, "light", 5.5, 3.5},
    {Theme::Dark, "dark", 5.5, 3.5},
    {Theme::HighContrast, "high-contrast", 7.5, 4.5},
};

const CThemeRow& RowOf(Theme theme) {
    for (const CThemeRow& row : kThemeRows)
        if (row.theme == theme)
            return row;
    return kThemeRows[0];
}

Theme& Current() {
    static Theme theme = Theme::System;
    return theme;
}

// The desktop's palette, taken when a theme of the program's first replaces it.
std::optional<QPalette>& DesktopPalette() {
    static std::optional<QPalette> palette;
    return palette;
}

// The roles every theme sets, for the active and inactive windows alike, and the disabled text.
struct CThemeColours {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight,
        highlightedText, link, toolTip, light, midlight, mid, dark, shadow, disabledText;
};

QPalette PaletteOf(const CThemeColours& c, double contrast) {
    QPalette palette;
    // What is selected stays readable whatever the highlight was designed as.
    const QColor highlight = Separated(c.highlight, c.highlightedText, contrast);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, c.windowText);
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::AlternateBase, c.alternateBase);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, c.buttonText);
        palette.setColor(group, QPalette::BrightText, c.highlightedText);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, c.highlightedText);
        palette.setColor(group, QPalette::Link, c.link);
        palette.setColor(group, QPalette::LinkVisited, c.link);
        palette.setColor(group, QPalette::ToolTipBase, c.toolTip);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::PlaceholderText, c.disabledText);
        palette.setColor(group, QPalette::Light, c.light);
        palette.setColor(group, QPalette::Midlight, c.midlight);
        palette.setColor(group, QPalette::Mid, c.mid);
        palette.setColor(group, QPalette::Dark, c.dark);
        palette.setColor(group, QPalette::Shadow, c.shadow);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, c.window);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.window);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.button);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, c.disabledText);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    for (const QPalette::ColorRole role :
         {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    return palette;
}

// clang-format off
const CThemeColours kLight = {
    QColor(QRgb(0xf0f0f0)), Qt::black, Qt::white, QColor(QRgb(0xf5f5f5)), Qt::black, QColor(QRgb(0xf0f0f0)),
    Qt::black, QColor(QRgb(0x1f5cb0)), Qt::white, QColor(QRgb(0x0645ad)), QColor(QRgb(0xffffdc)), Qt::white,
    QColor(QRgb(0xe3e3e3)), QColor(QRgb(0xa0a0a0)), QColor(QRgb(0x7a7a7a)), QColor(QRgb(0x505050)), QColor(QRgb(0x767676)),
};
const CThemeColours kDark = {
    QColor(QRgb(0x2b2b2b)), QColor(QRgb(0xe8e8e8)), QColor(QRgb(0x1e1e1e)), QColor(QRgb(0x262626)), QColor(QRgb(0xe8e8e8)),
    QColor(QRgb(0x353535)), QColor(QRgb(0xe8e8e8)), QColor(QRgb(0x2f5f9f)), Qt::white, QColor(QRgb(0x8ab4f8)),
    QColor(QRgb(0x3c3c3c)), QColor(QRgb(0x5a5a5a)), QColor(QRgb(0x454545)), QColor(QRgb(0x3a3a3a)), QColor(QRgb(0x181818)),
    QColor(Qt::black), QColor(QRgb(0x9a9a9a)),
};
// Frames in white, as the desktops' high-contrast schemes draw them; the highlight a bright cyan
// under black text.
const CThemeColours kHighContrast = {
    Qt::black, Qt::white, Qt::black, QColor(QRgb(0x101010)), Qt::white, Qt::black, Qt::white,
    QColor(QRgb(0x1aebff)), Qt::black, QColor(QRgb(0xffff00)), Qt::black, Qt::white, Qt::white,
    QColor(QRgb(0xc0c0c0)), Qt::white, Qt::white, QColor(QRgb(0xa8a8a8)),
};
// clang-format on
} // namespace

Theme CurrentTheme() {
    return Current();
}

const char* ThemeSettingName(Theme theme) {
    return RowOf(theme).name;
}

QPalette ThemePalette(Theme theme) {
    const double contrast = RowOf(theme).text;
    switch (theme) {
    case Theme::System: return DesktopPalette().value_or(QApplication::palette());
    case Theme::Light: return PaletteOf(kLight, contrast);
    case Theme::Dark: return PaletteOf(kDark, contrast);
    case Theme::HighContrast: return PaletteOf(kHighContrast, contrast);
    }
    return QApplication::palette();
}

namespace {
void Apply(Theme theme) {
    if (theme == Current())
        return;
    if (Current() == Theme::System)
        DesktopPalette() = QApplication::palette();
    const QPalette palette = ThemePalette(theme);
    Current() = theme;
    if (theme == Theme::System)
        DesktopPalette().reset();
    QApplication::setPalette(palette);
}
} // namespace

void UseTheme(Theme theme) {
    Apply(theme);
    QSettings().setValue(kThemeKey, QString::fromLatin1(ThemeSettingName(theme)));
    TellLookChanged();
}

void UseThemeFromSettings() {
    const QString name = QSettings().value(kThemeKey).toString();
    Theme chosen = Theme::System;
    for (const CThemeRow& row : kThemeRows)
        if (name == QLatin1String(row.name))
            chosen = row.theme;
    Apply(chosen);
}

double ThemeTextContrast() {
    return RowOf(Current()).text;
}

double ThemeIconContrast() {
    return RowOf(Current()).icons;
}

bool ThemeKeepsDesignedColours() {
    return Current() == Theme::System;
}
