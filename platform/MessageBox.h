// Message boxes. Every box of the program goes through ShowMessageBox, so that a test can
// intercept it: the hook sees what would be shown and gives the answer instead of the user.
// A box about a message the help explains has a "Подробнее" button, and takes F1: either opens
// the help, and the box stays until it is answered.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/Cp1251.h"

class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Opens the help about a box's message; given the box that asks, to own what it opens (a hook
// calling it has no box to give).
using MsgHelp = std::function<void(QWidget* box)>;

struct CMessageBoxRequest {
    QWidget* owner = nullptr;
    std::string text;    // Windows-1251
    std::string caption; // Windows-1251
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgHelp help; // none: no "Подробнее"
};

using MessageBoxHook = std::function<MsgResult(const CMessageBoxRequest&)>;

// Shows a modal box owned by `owner` (no owner: the application's main window) and returns the
// button chosen. An empty caption shows the application's title. A screen reader reads the box
// as an alert: the caption and the text.
MsgResult ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                         MsgIcon icon, MsgButtons buttons = MsgButtons::Ok, MsgHelp help = {});

// The text of the help button (Windows-1251).
inline constexpr const char* kMsgHelpButton = "Подробнее"_cp;

// Replaces the boxes by `hook` (none: real boxes again); returns the hook it replaces.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
