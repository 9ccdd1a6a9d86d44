// The program's own command numbers; the platform's standard ones are in StandardCommands.h.
#pragma once

#include "document/CTerminalDoc.h"
#include "editor/CKavroView.h"

namespace cmd {
inline constexpr int kTerminal = 32774;
inline constexpr int kCodeWindow = 32780;
inline constexpr int kStackWindow = 32781;
inline constexpr int kContextHelp = CKavroView::kContextHelpCommand; // 32785
inline constexpr int kRestart = 32792;
inline constexpr int kRun = 32793;
inline constexpr int kRunToCursor = 32794;
inline constexpr int kStepInto = 32795;
inline constexpr int kStepOver = 32796;
inline constexpr int kStop = 32797;
inline constexpr int kVmStep = 32798;
inline constexpr int kCompile = 32799;
inline constexpr int kPause = 32801;
inline constexpr int kClearTerminal = CTerminalDoc::kClearTerminalCommand; // 32803
inline constexpr int kHelpTopics = 32804;
// The debugger's.
inline constexpr int kStepOut = 32810;
inline constexpr int kToggleBreakpoint = 32811;
inline constexpr int kVariablesWindow = 32812;
inline constexpr int kCallsWindow = 32813;
// The installed examples in Файл → Примеры, one number each.
inline constexpr int kExample1 = 32900;
inline constexpr int kExampleCount = 64;
// The editor's.
inline constexpr int kFindPrevious = CShlView::kFindPreviousCommand;   // 32820
inline constexpr int kGoToLine = CShlView::kGoToLineCommand;           // 32821
inline constexpr int kViewLineNumbers = CShlView::kLineNumbersCommand; // 32822
} // namespace cmd
