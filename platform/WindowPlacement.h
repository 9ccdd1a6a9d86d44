// Where document windows go in the main window's area: new ones wholly inside it, a step down
// and right of the windows already there, and the cascade at a size worth working in.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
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

} // namespace placement
