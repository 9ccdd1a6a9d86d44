// The resources an application hands the platform, as plain data: its commands with their menu
// texts and prompts, its menus, its toolbar and its accelerator table. Texts are Windows-1251.
#pragma once

#include <span>

// One command: its menu text ("&Открыть...\tCtrl+O", the key text after the tab) and its prompt
// (status-bar text, a line feed, tooltip). Either may be null.
struct CCommandDef {
    int id;
    const char* menuText;
    const char* prompt;
};

// A menu as a flat list: a popup opens with its text and closes with End; popups nest.
struct CMenuItemDef {
    enum Kind { Item, Separator, Popup, RightPopup, WindowPopup, ListPopup, End };
    Kind kind;
    // Item: its command. ListPopup: the command of its first entry; the application names the
    // entries (CWinApp::GetMenuList) each time the popup opens, the n-th with command id + n.
    int id = 0;
    // Popup, RightPopup (kept at the right end), WindowPopup (lists windows), ListPopup
    const char* text = nullptr;
};

struct CMenuDef {
    int resourceId;
    std::span<const CMenuItemDef> items;
};

// A toolbar: command ids, 0 for a separator.
struct CToolbarDef {
    int resourceId;
    std::span<const int> ids;
};

// One key of the accelerator table, in Qt's portable key text ("Ctrl+F5", "Shift+Delete").
struct CAccelDef {
    const char* keys;
    int id;
};

struct CResources {
    std::span<const CCommandDef> commands;
    std::span<const CMenuDef> menus;
    CToolbarDef toolbar;
    std::span<const CAccelDef> accelerators;
};
