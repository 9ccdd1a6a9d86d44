// Fixed-pitch fonts. The faces the program asks for ("Courier New Cyr", "fixedsys") do not exist
// on Linux; the system's fixed-pitch face that covers Cyrillic stands in for them. The editor and
// the terminal draw in one face the user may choose (Вид → Шрифт...), kept in the settings.
#pragma once

#include <QFont>
#include <QStringList>

// `face` is tried first; `pixelHeight` 0 keeps the system's default size of that face.
QFont CreateFixedPitchFont(const QString& face, int pixelHeight);

// The editor's and the terminal's face and its height in pixels at a zoom of 100 %.
struct CFixedFontChoice {
    QString family;
    int pixelSize = 0;
    bool operator==(const CFixedFontChoice&) const = default;
};

inline constexpr int kDefaultFixedFontPixels = 20;
inline constexpr int kLeastFixedFontPixels = 8;
inline constexpr int kMostFixedFontPixels = 72;

// The default: the stand-in for "Courier New Cyr" at 20 pixels.
CFixedFontChoice DefaultFixedFont();
// The settings' choice, the user's or the system-wide default; a face no longer installed gives
// way to the stand-in, a height is cut into 8..72.
CFixedFontChoice ChosenFixedFont();
// Keeps the choice and tells every window.
void ChooseFixedFont(const CFixedFontChoice& choice);
// The chosen face at `pixelSize`, fit for columns (whole-pixel advances, no kerning).
QFont FixedFontOf(const QString& family, int pixelSize);
// Every installed fixed-pitch family, by name.
QStringList FixedPitchFamilies();
// Whether the family has the Cyrillic letters of its own.
bool CoversCyrillic(const QString& family);
