// The program's resources: the command table, the menus, the toolbar, the accelerator table, the
// status bar's indicators, the pictures and the strings, all Windows-1251. Each resource is named
// by what it is for; the numbers are the resource numbers the shell has always given them.
#pragma once

#include "document/CResources.h"
#include "platform/CWordsTranslator.h"

namespace res {
inline constexpr int kMainFrame = 128; // main window: menu, toolbar, keys, icon, title
inline constexpr int kProgram = 129;   // the program templates: menu, icon, document string
inline constexpr int kTerminal = 131;  // the terminal template: icon, document string
inline constexpr int kTask = 132;      // the tasks' templates: menu, icons, document string
inline constexpr int kAboutDialog = 100;

extern const CResources kResources;
// How many files the recent-file list of the File menu holds.
inline constexpr int kRecentFiles = 4;

// The windows' pictures, Qt resource paths (the SVG files of app/icons/).
inline constexpr const char* kMainFrameIcon = ":/kavro.svg";
inline constexpr const char* kProgramIcon = ":/icons/program-window.svg";
inline constexpr const char* kTerminalIcon = ":/icons/terminal-window.svg";
inline constexpr const char* kTaskIcon = ":/icons/task-window.svg";
inline constexpr const char* kCheckIcon = ":/icons/check-window.svg";

extern const char* const kAppTitle;          // string 57344, and the main window's title (128)
extern const char* const kIdleMessage;       // string 57345
extern const char* const kProgramDocString;  // string 129
extern const char* const kTerminalDocString; // string 131
extern const char* const kTerminalTitle;
// What the debugging windows show, after the document's title in their titles.
extern const char* const kCodeViewCaption;
extern const char* const kStackViewCaption;
extern const char* const kVariablesViewCaption;
extern const char* const kCallsViewCaption;
// The tasks' windows: their document string, and what they show after the task's title.
extern const char* const kTaskDocString;
extern const char* const kTaskViewCaption;
extern const char* const kCheckViewCaption;
extern const char* const kAboutCaption;
extern const char* const kAboutText;
// The settings' organisation and application, which make their file kavro/kavro.conf in the XDG
// place, and those an earlier version kept them under.
inline constexpr const char* kSettingsOrganisation = "kavro";
inline constexpr const char* kSettingsApplication = "kavro";
inline constexpr const char* kEarlierSettingsOrganisation =
    "Local AppWizard-Generated Applications";
inline constexpr const char* kEarlierSettingsApplication = "Kavro";
// The status bar's panes: the active program's state, by CKavroDoc::ProgramStatus (a paused
// program's line follows its text), and the editor's caret (its line, then its column); each pane
// as wide as its widest text.
extern const char* const kProgramStatusTexts[5];
extern const char* const kProgramStatusWidest;
extern const char* const kCaretLineText;
extern const char* const kCaretColumnText;
extern const char* const kCaretPositionWidest;
extern const char* const kQtTranslation; // Qt's own texts in the program's language
// The words of Qt's own that its translation leaves in Latin letters.
extern const std::span<const CQtWord> kQtWords;
extern const char* const kLocale; // and how Qt writes dates, sizes and file types
} // namespace res
