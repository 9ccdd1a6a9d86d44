#include "WindowPlacement.h"

#include <algorithm>
#include <set>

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

std::optional<QRect> FreePlace(const QRect& area, std::span<const QRect> obstacles, QSize least,
                               QSize wanted) {
    // Every free rectangle worth having is bounded by the area's edges and the obstacles'.
    std::set<int> xs{area.left(), area.right() + 1};
    std::set<int> ys{area.top(), area.bottom() + 1};
    for (const QRect& obstacle : obstacles) {
        const QRect inside = obstacle.intersected(area);
        if (inside.isEmpty())
            continue;
        xs.insert({inside.left(), inside.right() + 1});
        ys.insert({inside.top(), inside.bottom() + 1});
    }
    std::optional<QRect> best;
    const auto better = [&](const QRect& r) {
        if (!best)
            return true;
        const qint64 size = qint64(r.width()) * r.height();
        const qint64 bestSize = qint64(best->width()) * best->height();
        if (size != bestSize)
            return size > bestSize;
        return r.bottom() != best->bottom() ? r.bottom() > best->bottom()
                                            : r.right() > best->right();
    };
    for (auto x0 = xs.begin(); x0 != xs.end(); ++x0)
        for (auto x1 = std::next(x0); x1 != xs.end(); ++x1) {
            if (*x1 - *x0 < least.width())
                continue;
            for (auto y0 = ys.begin(); y0 != ys.end(); ++y0)
                for (auto y1 = std::next(y0); y1 != ys.end(); ++y1) {
                    const QRect r(QPoint(*x0, *y0), QPoint(*x1 - 1, *y1 - 1));
                    if (r.height() < least.height())
                        continue;
                    const bool free =
                        std::none_of(obstacles.begin(), obstacles.end(),
                                     [&](const QRect& obstacle) { return obstacle.intersects(r); });
                    if (free && better(r))
                        best = r;
                }
        }
    if (!best)
        return std::nullopt;
    const QSize size = wanted.boundedTo(best->size()).expandedTo(least).boundedTo(best->size());
    QRect place(best->topLeft(), size);
    if (best->right() == area.right() && best->left() != area.left())
        place.moveRight(best->right());
    if (best->bottom() == area.bottom() && best->top() != area.top())
        place.moveBottom(best->bottom());
    return place;
}

CSharedArea ShareAbove(const QRect& area, const QRect& upper, int band, int leastUpper) {
    band = std::clamp(band, 1, std::max(1, area.height() - leastUpper));
    const int bandTop = area.bottom() + 1 - band;
    QRect kept = upper.intersected(area);
    if (kept.isEmpty())
        kept = area;
    kept.setBottom(std::min(kept.bottom(), bandTop - 1));
    if (kept.height() < leastUpper)
        kept.setTop(std::max(area.top(), bandTop - leastUpper));
    return {kept, QRect(area.left(), bandTop, area.width(), band)};
}

CDebugLayout DebugLayout(const QRect& area, int debugging) {
    CDebugLayout layout;
    const int terminal = std::clamp(area.height() * 3 / 10, std::min(120, area.height() / 2),
                                    std::max(1, area.height() / 2));
    const int column = debugging > 0
                           ? std::clamp(area.width() * 36 / 100, std::min(220, area.width() / 2),
                                        std::max(1, area.width() / 2))
                           : 0;
    const int left = area.width() - column;
    layout.editor = QRect(area.left(), area.top(), left, area.height() - terminal);
    layout.terminal = QRect(area.left(), area.bottom() + 1 - terminal, left, terminal);
    for (int i = 0; i < debugging; ++i) {
        const int top = area.height() * i / debugging;
        const int bottom = area.height() * (i + 1) / debugging;
        layout.debugging.emplace_back(area.left() + left, area.top() + top, column, bottom - top);
    }
    return layout;
}

} // namespace placement
