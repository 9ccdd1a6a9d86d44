// Message boxes. Every box of the program goes through ShowMessageBox, so that a test can
// intercept it: the hook sees what would be shown and gives the answer instead of the user.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct CMessageBoxRequest {
    QWidget* owner = nullptr;
    std::string text;    // Windows-1251
    std::string caption; // Windows-1251
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // What a screen reader reads after the text, not shown (Windows-1251): where it happened.
    std::string spoken;
};

using MessageBoxHook = std::function<MsgResult(const CMessageBoxRequest&)>;

// Shows a modal box owned by `owner` (no owner: the application's main window) and returns the
// button chosen. An empty caption shows the application's title. A screen reader reads the
// caption, the text and `spoken`.
MsgResult ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                         MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                         std::string_view spoken = {});

// Replaces the boxes by `hook` (none: real boxes again); returns the hook it replaces.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
