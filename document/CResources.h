// The resources an application hands the platform, as plain data: its commands with their menu
// texts, prompts and pictures, its menus, its toolbar, its accelerator table and its status bar's
// indicators. Texts are Windows-1251; the platform holds none of the application's own.
#pragma once

#include <span>

// One command: its menu text ("&Открыть...\tCtrl+O", the key text after the tab), its prompt
// (status-bar text, a line feed, tooltip) and its picture on the toolbar and in the menus (a Qt
// resource path). Any may be null.
struct CCommandDef {
    int id;
    const char* menuText;
    const char* prompt;
    const char* icon = nullptr;
};

// A menu as a flat list: a popup opens with its text and closes with End; popups nest.
struct CMenuItemDef {
    enum Kind { Item, Separator, Popup, RightPopup, WindowPopup, ListPopup, RecentFiles, End };
    Kind kind;
    // Item: its command. ListPopup: the command of its first entry; the application names the
    // entries (CWinApp::GetMenuList) each time the popup opens, the n-th with command id + n.
    // RecentFiles: in its place one item for each entry the recent-file list has room for, the
    // n-th with command id + n.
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

// A key-state indicator of the status bar: the lock whose state it shows, and its text while the
// lock is on.
struct CIndicatorDef {
    enum Lock { CapsLock, NumLock, ScrollLock };
    Lock lock;
    const char* text;
};

struct CResources {
    std::span<const CCommandDef> commands;
    std::span<const CMenuDef> menus;
    CToolbarDef toolbar;
    std::span<const CAccelDef> accelerators;
    // Left to right, after the panes.
    std::span<const CIndicatorDef> indicators;
    // The one item of a ListPopup without entries, disabled.
    const char* emptyListText;
};
