// The help system: the help file opened at its contents, at its keyword index or at one topic.
// Like message boxes, every call goes through one function that a test can intercept.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

enum class HelpCommand { Finder, PartialKey, Topic }; // HELP_FINDER, HELP_PARTIALKEY, HELP_CONTEXT

struct CHelpRequest {
    QWidget* owner = nullptr;
    std::string helpFile;
    HelpCommand command = HelpCommand::Finder;
    std::string key; // PartialKey: the word, Windows-1251; Topic: the topic's id
};

using HelpHook = std::function<void(const CHelpRequest&)>;

// Opens the help file (a name without a folder is looked for where the program's help is
// installed) for `command`, owned by `owner` (or by no window). Asked from a modal box, the help
// stands over the box and takes input while the box is open.
void WinHelp(QWidget* owner, const std::string& helpFile, HelpCommand command,
             std::string_view key = {});

HelpHook SetHelpHook(HelpHook hook);
