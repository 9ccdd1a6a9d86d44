// Every command's number, in one place: the platform's standard commands at their standard
// numbers, and the program's own (the terminal's, the editor's and the program document's), which
// every layer from the documents up routes by. Their texts, keys and icons are the application's
// (app/Commands.def).
#pragma once

namespace cmd {
// --- the platform's standard commands ---
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMru1 = 57616; // the recent files', one number each from here
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditFind = 57636;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditFindNext = 57640;
inline constexpr int kEditReplace = 57641;
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kWindowNew = 57648;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kCancel = 32768;
inline constexpr int kAltEnter = 57860;

// --- the program's own ---
inline constexpr int kTerminal = 32774;
inline constexpr int kCodeWindow = 32780;
inline constexpr int kStackWindow = 32781;
inline constexpr int kContextHelp = 32785;
inline constexpr int kRestart = 32792;
inline constexpr int kRun = 32793;
inline constexpr int kRunToCursor = 32794;
inline constexpr int kStepInto = 32795;
inline constexpr int kStepOver = 32796;
inline constexpr int kStop = 32797;
inline constexpr int kVmStep = 32798;
inline constexpr int kCompile = 32799;
inline constexpr int kPause = 32801;
inline constexpr int kClearTerminal = 32803;
inline constexpr int kHelpTopics = 32804;
// The debugger's.
inline constexpr int kStepOut = 32810;
inline constexpr int kToggleBreakpoint = 32811;
inline constexpr int kVariablesWindow = 32812;
inline constexpr int kCallsWindow = 32813;
// The editor's.
inline constexpr int kFindPrevious = 32820;
inline constexpr int kGoToLine = 32821;
inline constexpr int kViewLineNumbers = 32822;
// The tasks': opening one, checking a program against it, and its windows.
inline constexpr int kOpenTask = 32850;
inline constexpr int kCheck = 32851;
inline constexpr int kStopCheck = 32852;
inline constexpr int kTaskWindow = 32853;
inline constexpr int kCheckWindow = 32854;
// The installed courses in Файл → Курсы, one number each.
inline constexpr int kCourse1 = 33000;
inline constexpr int kCourseCount = 16;
// The windows' arrangement: the debugging layout, and the chooser of every window.
inline constexpr int kWindowDebugLayout = 32860;
inline constexpr int kWindowChooser = 32861;
// Readability and the keyboard: the zoom, the font and the themes of Вид, the windows in turn.
inline constexpr int kZoomIn = 32870;
inline constexpr int kZoomOut = 32871;
inline constexpr int kZoomNormal = 32872;
inline constexpr int kZoomShared = 32873;
inline constexpr int kChooseFont = 32874;
inline constexpr int kThemeSystem = 32875; // then light, dark and high contrast, in that order
inline constexpr int kThemeLight = 32876;
inline constexpr int kThemeDark = 32877;
inline constexpr int kThemeHighContrast = 32878;
inline constexpr int kNextWindow = 32879;
inline constexpr int kPrevWindow = 32880;
// The debugger that teaches: the values beside the lines, and stepping back by a step and by a
// command.
inline constexpr int kViewLineValues = 32885;
inline constexpr int kStepBack = 32886;
inline constexpr int kVmStepBack = 32887;
// The installed examples in Файл → Примеры, one number each.
inline constexpr int kExample1 = 32900;
inline constexpr int kExampleCount = 64;
} // namespace cmd
