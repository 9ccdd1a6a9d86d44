// Pictures drawn for the palette in force. The program's SVG pictures were drawn for a light
// toolbar and stay as drawn on one; on a dark toolbar every colour of a picture is lightened, its
// hue and saturation kept, until it stands out from the toolbar at the theme's contrast for
// pictures, so that outlines and signs stay as clear as they were. A palette that changes
// (another theme) changes the pictures at their next painting.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QString>

// The picture of an SVG file (a Qt resource path).
QIcon ThemedIcon(const QString& svgPath);
// An SVG text with each of its colours (#rrggbb) as it is drawn on `toolbar`.
QByteArray RecolouredSvg(const QByteArray& svg, QColor toolbar, double contrast);
