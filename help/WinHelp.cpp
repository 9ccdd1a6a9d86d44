/*
 * Routes each help request to the hook or, when none is set, to the help viewer.
 */
#include "WinHelp.h"

#include "CHelpViewer.h"

namespace {
HelpHook& Hook() {
    static HelpHook hook;
    return hook;
}
} // namespace

// Handing the returned hook back later restores it; an empty one lets requests reach the viewer
// again.
HelpHook SetHelpHook(HelpHook hook) {
    HelpHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void WinHelp(QWidget* owner, const std::string& helpFile, HelpCommand command,
             std::string_view key) {
    const CHelpRequest request{owner, helpFile, command, std::string(key)};
    if (Hook()) {
        Hook()(request);
        return;
    }
    CHelpViewer::WinHelp(owner, helpFile, command, request.key);
}
