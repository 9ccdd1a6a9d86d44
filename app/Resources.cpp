#include "Resources.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "document/CommandIds.h"
#include "text/Cp1251.h"

namespace res {
namespace {
// Turns an empty text into null, so that the command table has one mark for a missing menu text or
// prompt.
constexpr const char* NoneIfEmpty(const char* text) {
    return text[0] != '\0' ? text : nullptr;
}

// A menu text and, after a tab, the key its item shows: Windows-1251, static. The key has its own
// column, so that it is written once for the menu and for the accelerator table.
template <cp1251::Utf8Literal Text, cp1251::Utf8Literal Key>
inline constexpr auto kMenuText = [] {
    // Key and text are constexpr so that they can be checked by static_assert and give the array
    // its size. The key is used as it stands, the text in its encoded form.
    constexpr std::string_view key = Key.View();
    constexpr std::string_view text(cp1251::kEncoded<Text>.data());
    static_assert(text.find('\t') == std::string_view::npos, "the key goes in its own column");
    static_assert(key.empty() || !text.empty(), "a key without a menu item goes in kMoreKeys");
    // Room for the text, a tab and the key if there is one, and the closing zero. A text of 5
    // bytes with the key "Ctrl+S" takes 5 + 1 + 6 + 1 = 13; without a key it takes 6. The braces
    // zero the array, so the terminator needs no separate write.
    std::array<char, text.size() + (key.empty() ? 0 : 1 + key.size()) + 1> out{};
    std::ranges::copy(text, out.begin());
    if (!key.empty()) {
        out[text.size()] = '\t';
        std::ranges::copy(key, out.begin() + text.size() + 1);
    }
    return out;
}();

// An icon's name, as the command table gives it, as the path of its SVG file in the resource.
#define KAVRO_ICON_PATH(icon) (icon[0] != '\0' ? ":/icons/" icon ".svg" : nullptr)

constexpr CCommandDef kCommands[] = {
#define KAVRO_COMMAND(id, menuText, key, icon, prompt)                                             \
    {id, NoneIfEmpty(kMenuText<menuText, key>.data()), NoneIfEmpty(prompt##_cp),                   \
     KAVRO_ICON_PATH(icon)},
#include "Commands.def"
#undef KAVRO_COMMAND
};
#undef KAVRO_ICON_PATH

// The keys the menu items show, in the order of the commands; empty where an item shows none.
constexpr CAccelDef kMenuKeys[] = {
#define KAVRO_COMMAND(id, menuText, key, icon, prompt) {key, id},
#include "Commands.def"
#undef KAVRO_COMMAND
};

// clang-format off
using M = CMenuItemDef;
constexpr M Item(int id) { return {M::Item, id}; }
constexpr M Popup(const char* text) { return {M::Popup, 0, text}; }
constexpr M RightPopup(const char* text) { return {M::RightPopup, 0, text}; }
constexpr M WindowPopup(const char* text) { return {M::WindowPopup, 0, text}; }
constexpr M ListPopup(const char* text, int first) { return {M::ListPopup, first, text}; }
constexpr M kRecentFileList{M::RecentFiles, cmd::kFileMru1};
constexpr M kSeparator{M::Separator};
constexpr M kEnd{M::End};

// The end of every Вид menu: the zoom, the font, the theme, for reading.
#define KAVRO_READING_ITEMS                                                                        \
    kSeparator,                                                                                    \
    Popup("&Масштаб"_cp),                                                                          \
        Item(cmd::kZoomIn), Item(cmd::kZoomOut), Item(cmd::kZoomNormal), kSeparator,               \
        Item(cmd::kZoomShared),                                                                    \
    kEnd,                                                                                          \
    Item(cmd::kChooseFont),                                                                        \
    Popup("О&формление"_cp),                                                                       \
        Item(cmd::kThemeSystem), Item(cmd::kThemeLight), Item(cmd::kThemeDark),                    \
        Item(cmd::kThemeHighContrast),                                                             \
    kEnd,

// Shown while no document window supplies a menu.
constexpr CMenuItemDef kMainMenu[] = {
    Popup("&Файл"_cp),
        Item(cmd::kFileNew), Item(cmd::kFileOpen), ListPopup("Пр&имеры"_cp, cmd::kExample1),
        Item(cmd::kOpenTask), ListPopup("&Курсы"_cp, cmd::kCourse1),
        kSeparator,
        kRecentFileList, kSeparator,
        Item(cmd::kAppExit),
    kEnd,
    Popup("&Вид"_cp),
        Item(cmd::kViewToolbar), Item(cmd::kViewStatusBar),
        KAVRO_READING_ITEMS
    kEnd,
    RightPopup("&Справка"_cp),
        Item(cmd::kHelpTopics), kSeparator, Item(cmd::kAppAbout),
    kEnd,
};

// Shown while a program window is active.
constexpr CMenuItemDef kProgramMenu[] = {
    Popup("&Файл"_cp),
        Item(cmd::kFileNew), Item(cmd::kFileOpen), ListPopup("Пр&имеры"_cp, cmd::kExample1),
        Item(cmd::kOpenTask), ListPopup("&Курсы"_cp, cmd::kCourse1),
        Item(cmd::kFileClose), Item(cmd::kFileSave),
        Item(cmd::kFileSaveAs), kSeparator,
        Item(cmd::kFilePrint), Item(cmd::kFilePrintPreview), kSeparator,
        kRecentFileList, kSeparator,
        Item(cmd::kAppExit),
    kEnd,
    Popup("&Правка"_cp),
        Item(cmd::kEditUndo), Item(cmd::kEditRedo), kSeparator,
        Item(cmd::kEditCut), Item(cmd::kEditCopy), Item(cmd::kEditPaste), Item(cmd::kEditSelectAll),
        kSeparator,
        Item(cmd::kClearTerminal), kSeparator,
        Item(cmd::kEditFind), Item(cmd::kEditFindNext), Item(cmd::kEditReplace),
        Item(cmd::kGoToLine),
    kEnd,
    Popup("&Вид"_cp),
        Item(cmd::kViewToolbar), Item(cmd::kViewStatusBar), Item(cmd::kViewLineNumbers),
        // The debugger that teaches.
        Item(cmd::kViewLineValues),
        Popup("&Окна"_cp),
            Item(cmd::kTerminal), Item(cmd::kCodeWindow), Item(cmd::kStackWindow),
            Item(cmd::kVariablesWindow), Item(cmd::kCallsWindow),
            Item(cmd::kTaskWindow), Item(cmd::kCheckWindow),
        kEnd,
        KAVRO_READING_ITEMS
    kEnd,
    Popup("П&рограмма"_cp),
        Item(cmd::kCompile), kSeparator,
        Item(cmd::kCheck), Item(cmd::kStopCheck), kSeparator,
        Item(cmd::kRestart), Item(cmd::kRun), Item(cmd::kStop), Item(cmd::kPause), kSeparator,
        Item(cmd::kRunToCursor), Item(cmd::kStepInto), Item(cmd::kStepOver), Item(cmd::kStepOut),
        // The debugger that teaches.
        Item(cmd::kStepBack),
        Item(cmd::kToggleBreakpoint), kSeparator,
        Item(cmd::kVmStep),
        // The debugger that teaches.
        Item(cmd::kVmStepBack), kSeparator,
        Item(cmd::kVariablesWindow), Item(cmd::kCallsWindow),
    kEnd,
    WindowPopup("&Окна"_cp),
        Item(cmd::kWindowNew), Item(cmd::kWindowCascade), Item(cmd::kWindowTile),
        Item(cmd::kWindowArrange),
        // The windows' arrangement.
        kSeparator, Item(cmd::kWindowDebugLayout),
    kEnd,
    RightPopup("&Справка"_cp),
        Item(cmd::kHelpTopics), Item(cmd::kContextHelp), kSeparator, Item(cmd::kAppAbout),
    kEnd,
};

// --- the tasks' windows ---
// Shown while a task's window (Задание, Проверка) is active.
constexpr CMenuItemDef kTaskMenu[] = {
    Popup("&Файл"_cp),
        Item(cmd::kFileNew), Item(cmd::kFileOpen), ListPopup("Пр&имеры"_cp, cmd::kExample1),
        Item(cmd::kOpenTask), ListPopup("&Курсы"_cp, cmd::kCourse1),
        Item(cmd::kFileClose), kSeparator,
        kRecentFileList, kSeparator,
        Item(cmd::kAppExit),
    kEnd,
    Popup("&Правка"_cp),
        Item(cmd::kEditCopy), Item(cmd::kEditSelectAll),
    kEnd,
    Popup("&Вид"_cp),
        Item(cmd::kViewToolbar), Item(cmd::kViewStatusBar),
        Popup("&Окна"_cp),
            Item(cmd::kTerminal), Item(cmd::kTaskWindow), Item(cmd::kCheckWindow),
        kEnd,
        KAVRO_READING_ITEMS
    kEnd,
    Popup("П&рограмма"_cp),
        Item(cmd::kCheck), Item(cmd::kStopCheck),
    kEnd,
    WindowPopup("&Окна"_cp),
        Item(cmd::kWindowNew), Item(cmd::kWindowCascade), Item(cmd::kWindowTile),
        Item(cmd::kWindowArrange),
    kEnd,
    RightPopup("&Справка"_cp),
        Item(cmd::kHelpTopics), kSeparator, Item(cmd::kAppAbout),
    kEnd,
};
// --- end of the tasks' windows ---

#undef KAVRO_READING_ITEMS
constexpr CMenuDef kMenus[] = {{kMainFrame, kMainMenu}, {kProgram, kProgramMenu}, {kTask, kTaskMenu}};

// 0 is a separator.
constexpr int kToolbar[] = {
    cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, 0,
    cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste, 0,
    cmd::kTerminal, cmd::kRestart, cmd::kRun, cmd::kCompile, cmd::kStepOver, cmd::kStepInto,
    cmd::kStepOut, cmd::kRunToCursor, cmd::kToggleBreakpoint, cmd::kPause, cmd::kStop, 0,
    cmd::kVmStep, cmd::kCodeWindow, cmd::kStackWindow, cmd::kVariablesWindow, cmd::kCallsWindow,
};

// The keys beside those the menus show: second keys, and keys of commands without a menu item.
constexpr CAccelDef kMoreKeys[] = {
    {"Ctrl+Ins", cmd::kEditCopy},
    {"Shift+Del", cmd::kEditCut},
    {"Shift+Ins", cmd::kEditPaste},
    {"Alt+Backspace", cmd::kEditUndo},
    {"Ctrl+Shift+Z", cmd::kEditRedo},
    {"Shift+F3", cmd::kFindPrevious},
    {"F6", cmd::kNextPane},
    {"Shift+F6", cmd::kPrevPane},
    {"Esc", cmd::kCancel},
    {"Alt+Return", cmd::kAltEnter},
    // Reading and the keyboard.
    {"Ctrl+=", cmd::kZoomIn},
    {"Ctrl+Shift++", cmd::kZoomIn},
    {"Ctrl+Tab", cmd::kNextWindow},
    {"Ctrl+Shift+Tab", cmd::kPrevWindow},
};
// clang-format on

constexpr bool HasKey(const CAccelDef& accel) {
    // An empty key string marks a command whose menu item shows none; kMenuKeys has an entry for
    // such commands too.
    return accel.keys[0] != '\0';
}

// The accelerator table: the menus' keys, then the others.
constexpr auto kAccelerators = [] {
    // The count of real menu keys is taken first, so that the array fits exactly and no blank
    // entry is left: 25 menu keys and the 10 of kMoreKeys would make 35.
    std::array<CAccelDef, std::ranges::count_if(kMenuKeys, HasKey) + std::size(kMoreKeys)> all{};
    // out is the place after the last key copied, where the second list goes on.
    auto end = std::ranges::copy_if(kMenuKeys, all.begin(), HasKey).out;
    std::ranges::copy(kMoreKeys, end);
    return all;
}();

// The key-state indicators, left to right.
constexpr CIndicatorDef kIndicators[] = {
    {CIndicatorDef::CapsLock, "CAP"},
    {CIndicatorDef::NumLock, "NUM"},
    {CIndicatorDef::ScrollLock, "SCRL"},
};

// Every toolbar button has its picture, and every picture its button.
constexpr bool ToolbarAndPicturesAgree() {
    for (const CCommandDef& def : kCommands)
        if ((std::ranges::find(kToolbar, def.id) != std::end(kToolbar)) != (def.icon != nullptr))
            return false;
    return true;
}
static_assert(ToolbarAndPicturesAgree(), "a toolbar button without a picture, or the reverse");
} // namespace

const CResources kResources{
    kCommands, kMenus, {kMainFrame, kToolbar}, kAccelerators, kIndicators, "(пусто)"_cp,
};

const char* const kAppTitle = "Kavro";
const char* const kIdleMessage = "Готово"_cp;
const char* const kProgramDocString =
    "\nKavro\nKavro\nПрограммы Kavro (*.kvr)\n.kvr\nKavro.Document\nПрограмма Kavro"_cp;
const char* const kTerminalDocString = "Terminal\nTerminal\n\n\n\n";
const char* const kTerminalTitle = "Терминал"_cp;
const char* const kCodeViewCaption = "Коды ВМ"_cp;
const char* const kStackViewCaption = "Стек ВМ"_cp;
const char* const kVariablesViewCaption = "Переменные"_cp;
const char* const kCallsViewCaption = "Вызовы"_cp;
const char* const kTaskDocString = "Task\nTask\n\n\n\n";
const char* const kTaskViewCaption = "Задание"_cp;
const char* const kCheckViewCaption = "Проверка"_cp;
const char* const kAboutCaption = "О программе"_cp;
const char* const kAboutText = "Kavro Версия 1.0 (бета)"_cp;
const char* const kQtTranslation = "qtbase_ru";
// The buttons' "OK" as Russian writes it, in Cyrillic letters.
constexpr CQtWord kQtWordsTable[] = {
    {"QPlatformTheme", "OK", "ОК"},
    {"QDialogButtonBox", "OK", "ОК"},
};
const std::span<const CQtWord> kQtWords = kQtWordsTable;
const char* const kLocale = "ru_RU";
const char* const kProgramStatusTexts[5] = {
    "Остановлена"_cp,              // Stopped
    "Остановлена из-за ошибки"_cp, // StoppedByError
    "Выполняется"_cp,              // Running
    "Ожидает ввода"_cp,            // WaitingForInput
    "Приостановлена, строка "_cp,  // Paused, and the line
};
const char* const kProgramStatusWidest = "Приостановлена, строка 99999"_cp;
const char* const kCaretLineText = "Стр "_cp;
const char* const kCaretColumnText = ", Стб "_cp;
const char* const kCaretPositionWidest = "Стр 99999, Стб 9999"_cp;
} // namespace res
