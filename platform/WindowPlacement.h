// Where document windows go in the main window's area: new ones wholly inside it, a step down
// and right of the windows already there, and the cascade at a size worth working in.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <span>
#include <vector>

namespace placement {

// A new window: three quarters of the area, at least 400 × 300 where the area has room.
QSize NewWindowSize(QSize area);

// The first place of the cascade, from the area's corner a step at a time, where the window fits
// wholly and the fewest other windows have their corner.
QPoint NewWindowPosition(const QRect& area, QSize size, int step, std::span<const QPoint> taken);

// `count` windows as a cascade, the last on top: each a step down and right of the one before,
// as large as the steps leave room for but never under two thirds of the area; where the steps
// run out of room the oldest windows start again at the corner, beneath the others.
std::vector<QRect> Cascade(const QRect& area, int count, int step);

// The rectangle moved, and made smaller where it must be, to lie wholly inside the area.
QRect FitInside(const QRect& rect, const QRect& area);

// A place inside `area` that meets none of `obstacles`: the largest free rectangle between their
// edges that is at least `least` (the lower and the further right first among equals), cut to
// `wanted` at the area's edge it lies along (a band at the bottom keeps to the bottom, one at the
// right to the right, else to the top left). Nothing when no free part has room.
std::optional<QRect> FreePlace(const QRect& area, std::span<const QRect> obstacles, QSize least,
                               QSize wanted);

// The area shared by two windows when there is no free room for the second: `upper` keeps what
// it has above a band at the bottom, `band` high (a maximized window gives up the band only),
// made taller where it would be lower than `leastUpper`; the other takes the band.
struct CSharedArea {
    QRect upper;
    QRect lower;
};
CSharedArea ShareAbove(const QRect& area, const QRect& upper, int band, int leastUpper);

// The windows of a program laid out for debugging: the editor at the top left, the terminal in
// the band below it, the `debugging` windows one above the other in a column at the right (none:
// the editor and the terminal take the whole width).
struct CDebugLayout {
    QRect editor;
    QRect terminal;
    std::vector<QRect> debugging;
};
CDebugLayout DebugLayout(const QRect& area, int debugging);

} // namespace placement
