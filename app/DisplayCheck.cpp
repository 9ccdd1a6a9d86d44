/*
 * Decides from the environment whether a window can be opened, and keeps Qt's messages back while
 * Qt starts. HasDisplay checks only that a display is named, not that it answers; a display that
 * can't be reached shows up as a fatal message while a CDisplayGuard lives.
 */
#include "DisplayCheck.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "IdeCommandLine.h"
#include "text/Cp1251.h"

const char* const kNoDisplayText =
    "kavro: нет дисплея (не заданы DISPLAY и WAYLAND_DISPLAY): окнам среды негде открыться"_cp;
const char* const kDisplayUnreachableText =
    "kavro: не удалось подключиться к дисплею: окнам среды негде открыться"_cp;

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Qt's platforms that draw on a display of the window system.
bool NeedsDisplay(std::string_view platform) {
    // An empty name leaves the choice to Qt, so a display is required then too. Matching by prefix
    // also takes in names such as "wayland-egl".
    return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

std::string& HeldBack() {
    static std::string messages;
    return messages;
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", cp1251::ToUtf8(kDisplayUnreachableText).c_str());
        // _Exit runs no destructors, so the guard never prints what it held and the one line above
        // stands alone.
        std::_Exit(kExitNoDisplay);
    }
    HeldBack() += qFormatLogMessage(type, context, message).toLocal8Bit().toStdString() + '\n';
}
} // namespace

bool HasDisplay(bool platformGiven) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platformGiven || !NeedsDisplay(platform != nullptr ? platform : ""))
        return true;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

CDisplayGuard::CDisplayGuard() {
    qInstallMessageHandler(HoldBack);
}

CDisplayGuard::~CDisplayGuard() {
    // Qt's default handler is restored before the held text is printed, so later messages go
    // straight out.
    qInstallMessageHandler(nullptr);
    std::fputs(HeldBack().c_str(), stderr);
    HeldBack().clear();
}
