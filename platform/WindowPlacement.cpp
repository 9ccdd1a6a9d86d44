/*
 * Computes the geometry of document windows from plain rectangles, without touching a widget. New
 * windows and the cascade share one diagonal of places, starting at the area's corner and as long
 * as PlacesFor allows for the window's size.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace placement {
namespace {
constexpr QSize kSmallestNewWindow(400, 300);

// How many places a step apart a window of `size` has inside `area`, from its corner.
int PlacesFor(const QRect& area, QSize size, int step) {
    if (step <= 0)
        return 1;
    const int across = (area.width() - size.width()) / step;
    const int down = (area.height() - size.height()) / step;
    // The tighter direction decides, and the corner itself counts even when the window does not
    // fit. In 1000 × 600, a 750 × 450 window at step 30 has min(8, 5) + 1 = 6 places.
    return std::max(0, std::min(across, down)) + 1;
}
} // namespace

QSize NewWindowSize(QSize area) {
    const QSize wanted = QSize(area.width() * 3 / 4, area.height() * 3 / 4)
                             .expandedTo(kSmallestNewWindow)
                             .boundedTo(area);
    return wanted.expandedTo(QSize(1, 1));
}

QPoint NewWindowPosition(const QRect& area, QSize size, int step, std::span<const QPoint> taken) {
    const int places = PlacesFor(area, size, step);
    int chosen = 0;
    std::ptrdiff_t fewest = -1;
    // Stops at the first free place; when all are taken, the strict comparison below keeps the
    // earliest of the least crowded.
    for (int place = 0; place < places && fewest != 0; ++place) {
        const QPoint corner = area.topLeft() + QPoint(place * step, place * step);
        const std::ptrdiff_t there = std::count(taken.begin(), taken.end(), corner);
        if (fewest < 0 || there < fewest) {
            fewest = there;
            chosen = place;
        }
    }
    return area.topLeft() + QPoint(chosen * step, chosen * step);
}

std::vector<QRect> Cascade(const QRect& area, int count, int step) {
    std::vector<QRect> windows;
    if (count <= 0)
        return windows;
    // Four windows at step 30 in 900 × 600 give up 90 each way and become 810 × 510, above the
    // floor of 600 × 400.
    const int offset = (count - 1) * step;
    const QSize size = QSize(area.width() - offset, area.height() - offset)
                           .expandedTo(QSize(area.width() * 2 / 3, area.height() * 2 / 3))
                           .boundedTo(area.size())
                           .expandedTo(QSize(1, 1));
    // The top window takes the last place, so the title bars below it all show; the oldest
    // windows go round again beneath.
    const int places = PlacesFor(area, size, step);
    for (int i = 0; i < count; ++i) {
        // Counted back from the last window; i - count is negative, hence the added places. Five
        // windows on three places get 1, 2, 0, 1, 2.
        const int place = ((i - count) % places + places) % places;
        windows.emplace_back(area.topLeft() + QPoint(place * step, place * step), size);
    }
    return windows;
}

QRect FitInside(const QRect& rect, const QRect& area) {
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    // The size was bounded first, so clamp's upper limit cannot fall below its lower one. The + 1
    // is there because QRect's right() is left + width - 1.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

} // namespace placement
