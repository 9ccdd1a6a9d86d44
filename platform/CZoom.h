// The zoom of the windows' text, in per cent of its designed size (Вид → Масштаб, Ctrl++, Ctrl+-,
// Ctrl+0, Ctrl and the wheel). By default one zoom serves the whole IDE, as a projector needs;
// the user may instead give each kind of pane its own. The zoom is kept in the settings for the
// next start, and the system-wide defaults may set it for a classroom.
#pragma once

#include <QFont>
#include <array>

class QWheelEvent;

// The kinds of pane that zoom.
enum class ZoomPane { Editor, Terminal, Code, Stack, Variables, Calls, Help, Tasks };

inline constexpr std::array kZoomPanes = {ZoomPane::Editor, ZoomPane::Terminal,  ZoomPane::Code,
                                          ZoomPane::Stack,  ZoomPane::Variables, ZoomPane::Calls,
                                          ZoomPane::Help,   ZoomPane::Tasks};

class CZoom {
public:
    static constexpr int kNormal = 100;
    // The steps Ctrl++ and Ctrl+- go through; a kept zoom between them is cut into their range.
    static constexpr std::array kSteps = {50,  67,  75,  80,  90,  100, 110,
                                          125, 150, 175, 200, 250, 300, 400};

    // Reads the kept zoom again; at start.
    static void Load();

    static int Percent(ZoomPane pane);
    // Sets the pane's zoom, or the one of every pane while it is shared; watchers are told.
    static void Set(ZoomPane pane, int percent);
    // `steps` steps in (positive) or out (negative) from the pane's zoom.
    static void Step(ZoomPane pane, int steps);
    static void Reset(ZoomPane pane) { Set(pane, kNormal); }
    // Whether one zoom serves every pane. Sharing again gives every pane the shared zoom.
    static bool IsShared();
    static void SetShared(bool shared);

    // A length of the pane's designed geometry at its zoom, rounded; never 0 when `pixels` is not.
    static int Scale(int pixels, ZoomPane pane);
    // The font at the pane's zoom, its size scaled in the units it was given in.
    static QFont Scaled(QFont font, ZoomPane pane);
    // Ctrl and the wheel zoom the pane, a step for each notch; returns whether the event was that.
    static bool TakeWheel(QWheelEvent& event, ZoomPane pane);
};
