#include "ToolbarIcons.h"

#include <QString>

#include "Resources.h"
#include "document/CommandIds.h"

namespace {
struct CPicture {
    int id;
    // A path beginning with ":/" is looked up in Qt's compiled-in resources, not on the disk.
    const char* path;
};

constexpr CPicture kToolbarPictures[] = {
    {cmd::kFileNew, ":/icons/new.svg"},
    {cmd::kFileOpen, ":/icons/open.svg"},
    {cmd::kFileSave, ":/icons/save.svg"},
    {cmd::kEditCut, ":/icons/cut.svg"},
    {cmd::kEditCopy, ":/icons/copy.svg"},
    {cmd::kEditPaste, ":/icons/paste.svg"},
    {cmd::kTerminal, ":/icons/terminal.svg"},
    {cmd::kRestart, ":/icons/restart.svg"},
    {cmd::kRun, ":/icons/run.svg"},
    {cmd::kCompile, ":/icons/compile.svg"},
    {cmd::kStepOver, ":/icons/step-over.svg"},
    {cmd::kStepInto, ":/icons/step-into.svg"},
    {cmd::kRunToCursor, ":/icons/run-to-cursor.svg"},
    {cmd::kPause, ":/icons/pause.svg"},
    {cmd::kStop, ":/icons/stop.svg"},
    {cmd::kVmStep, ":/icons/vm-step.svg"},
    {cmd::kCodeWindow, ":/icons/code-window.svg"},
    {cmd::kStackWindow, ":/icons/stack-window.svg"},
    {cmd::kStepOut, ":/icons/step-out.svg"},
    {cmd::kToggleBreakpoint, ":/icons/breakpoint.svg"},
    {cmd::kVariablesWindow, ":/icons/variables-window.svg"},
    {cmd::kCallsWindow, ":/icons/calls-window.svg"},
};

// Keyed by resource numbers, not commands: res::kTerminal is 131, while cmd::kTerminal above is
// 32774.
constexpr CPicture kWindowPictures[] = {
    {res::kMainFrame, ":/kavro.svg"},
    {res::kProgram, ":/icons/program-window.svg"},
    {res::kTerminal, ":/icons/terminal-window.svg"},
};

// N is deduced from the array, so the same search serves both tables whatever their length.
template <size_t N>
QIcon Picture(const CPicture (&pictures)[N], int id) {
    for (const CPicture& picture : pictures)
        if (picture.id == id)
            return QIcon(QString::fromLatin1(picture.path));
    return {};
}
} // namespace

// The resource lives in a static library: its registration is pulled in from here.
static void InitIconsResource() {
    // Qt's macro declares a function of the global namespace, so it can't be used inside a
    // namespace; that is why this helper is static and stands outside the unnamed one.
    Q_INIT_RESOURCE(icons);
}

QIcon ToolbarIcon(int commandId) {
    InitIconsResource();
    return Picture(kToolbarPictures, commandId);
}

QIcon WindowIcon(int resourceId) {
    InitIconsResource();
    return Picture(kWindowPictures, resourceId);
}
