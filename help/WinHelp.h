// The help system: the help file opened at its contents or at its keyword index. Like message
// boxes, every call goes through one function that a test can intercept.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

enum class HelpCommand { Finder, PartialKey }; // HELP_FINDER, HELP_PARTIALKEY

struct CHelpRequest {
    QWidget* owner = nullptr;
    std::string helpFile;
    HelpCommand command = HelpCommand::Finder;
    std::string key; // Windows-1251; PartialKey only
};

using HelpHook = std::function<void(const CHelpRequest&)>;

// Opens the help file (a name without a folder is looked for where the program's help is
// installed) for `command`, owned by `owner` (or by no window).
void WinHelp(QWidget* owner, const std::string& helpFile, HelpCommand command,
             std::string_view key = {});

HelpHook SetHelpHook(HelpHook hook);
