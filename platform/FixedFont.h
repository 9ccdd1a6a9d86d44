// Fixed-pitch fonts. The faces the program asks for ("Courier New Cyr", "fixedsys") do not exist
// on Linux; the system's fixed-pitch face that covers Cyrillic stands in for them.
#pragma once

#include <QFont>

// `face` is tried first; `pixelHeight` 0 keeps the system's default size of that face.
QFont CreateFixedPitchFont(const QString& face, int pixelHeight);
