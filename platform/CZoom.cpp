#include "CZoom.h"

#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "LookWatch.h"

namespace {
const QString kSharedZoomKey = QStringLiteral("Settings/Zoom");
const QString kZoomSharedKey = QStringLiteral("Settings/ZoomShared");

// By ZoomPane: the pane's own key, under Settings/PaneZoom/.
constexpr const char* kPaneNames[] = {"Editor",    "Terminal", "Code", "Stack",
                                      "Variables", "Calls",    "Help", "Tasks"};
static_assert(std::size(kPaneNames) == kZoomPanes.size());

QString PaneKey(ZoomPane pane) {
    return QStringLiteral("Settings/PaneZoom/") + QLatin1String(kPaneNames[size_t(pane)]);
}

int Clamped(int percent) {
    return std::clamp(percent, CZoom::kSteps.front(), CZoom::kSteps.back());
}

struct CZoomState {
    bool shared = true;
    int sharedPercent = CZoom::kNormal;
    std::array<int, kZoomPanes.size()> panes{};
};

CZoomState& State() {
    static CZoomState state = [] {
        CZoomState initial;
        initial.panes.fill(CZoom::kNormal);
        return initial;
    }();
    return state;
}

// What is left of the wheel's turning below a whole notch.
int& WheelRest() {
    static int rest = 0;
    return rest;
}
} // namespace

void CZoom::Load() {
    const QSettings settings;
    CZoomState& state = State();
    state.shared = settings.value(kZoomSharedKey, true).toBool();
    state.sharedPercent = Clamped(settings.value(kSharedZoomKey, kNormal).toInt());
    for (const ZoomPane pane : kZoomPanes)
        state.panes[size_t(pane)] =
            Clamped(settings.value(PaneKey(pane), state.sharedPercent).toInt());
}

int CZoom::Percent(ZoomPane pane) {
    const CZoomState& state = State();
    return state.shared ? state.sharedPercent : state.panes[size_t(pane)];
}

void CZoom::Set(ZoomPane pane, int percent) {
    percent = Clamped(percent);
    CZoomState& state = State();
    if (percent == Percent(pane))
        return;
    QSettings settings;
    if (state.shared) {
        state.sharedPercent = percent;
        settings.setValue(kSharedZoomKey, percent);
    } else {
        state.panes[size_t(pane)] = percent;
        settings.setValue(PaneKey(pane), percent);
    }
    TellLookChanged();
}

void CZoom::Step(ZoomPane pane, int steps) {
    int percent = Percent(pane);
    for (; steps > 0; --steps) {
        const auto* up = std::ranges::upper_bound(kSteps, percent);
        percent = up != kSteps.end() ? *up : kSteps.back();
    }
    for (; steps < 0; ++steps) {
        const auto* down = std::ranges::lower_bound(kSteps, percent);
        percent = down != kSteps.begin() ? *(down - 1) : kSteps.front();
    }
    Set(pane, percent);
}

bool CZoom::IsShared() {
    return State().shared;
}

void CZoom::SetShared(bool shared) {
    CZoomState& state = State();
    if (state.shared == shared)
        return;
    state.shared = shared;
    QSettings settings;
    settings.setValue(kZoomSharedKey, shared);
    // Each pane goes on from the zoom it showed.
    for (const ZoomPane pane : kZoomPanes) {
        state.panes[size_t(pane)] = state.sharedPercent;
        settings.remove(PaneKey(pane));
    }
    TellLookChanged();
}

int CZoom::Scale(int pixels, ZoomPane pane) {
    if (pixels == 0)
        return 0;
    const int scaled = int(std::lround(double(pixels) * Percent(pane) / kNormal));
    return pixels > 0 ? std::max(1, scaled) : std::min(-1, scaled);
}

QFont CZoom::Scaled(QFont font, ZoomPane pane) {
    const double factor = double(Percent(pane)) / kNormal;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

bool CZoom::TakeWheel(QWheelEvent& event, ZoomPane pane) {
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    constexpr int kNotch = 120;
    int& rest = WheelRest();
    rest += event.angleDelta().y();
    const int steps = rest / kNotch;
    rest -= steps * kNotch;
    if (steps != 0)
        Step(pane, steps);
    event.accept();
    return true;
}
