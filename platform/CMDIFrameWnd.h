// The main window: a QMainWindow around an MDI area, with the menus, toolbar, accelerators and
// status bar built from the application's resources. Every command id is one QAction; a command
// goes to the active view, its document, the child frame, this frame and the application, and
// its update handlers run before a menu opens, on idle for the toolbar, and before a key command
// executes. A command nobody handles shows disabled.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CViewCommands.h"
#include "document/CCmdTarget.h"
#include "document/CCommandTable.h"
#include "document/CResources.h"

class CDocument;
class CMDIChildWnd;
class CScrollView;
class CWinApp;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
public:
    // The main window of `app`; `menuResource` is the menu shown while no document window
    // supplies one.
    CMDIFrameWnd(CWinApp& app, const CResources& resources, int menuResource);
    ~CMDIFrameWnd() override;

    // Takes a new document window into the area, wholly inside its visible part.
    void AddChildFrame(CMDIChildWnd* frame);
    // The visible part of the area the document windows live in, in their coordinates.
    QRect GetClientArea() const;
    // The active document window (hidden ones never are).
    CMDIChildWnd* MDIGetActive() const;
    CScrollView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // Every document window, in the order they were made.
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    // The visible document windows, the topmost first.
    std::vector<CMDIChildWnd*> GetVisibleFramesTopFirst() const;
    // The visible window just below `frame` in the stacking order, if any.
    CMDIChildWnd* GetNextWindowBelow(CMDIChildWnd* frame) const;

    // --- stacking: a window comes up by the user's action or by a rule of the shell, and the
    // active window stays on top ---
    // Whether a visible window above `frame` covers part of it.
    bool IsCovered(const CMDIChildWnd* frame) const;
    // Raises `frame` over the others; the active window stays over it.
    void BringUp(CMDIChildWnd* frame);
    // Shows a hidden window without making it the active one.
    void ShowWithoutActivating(CMDIChildWnd* frame);
    // A maximized window made a normal one over the whole area: it looks the same, and another
    // window can show beside or over it without being maximized too.
    void KeepMaximizedInPlace();
    // Moves `window` where it does not cover `keep`: to the largest free part of the area at
    // least `least` large, or, without one, to a band at the bottom, `keep` keeping the part
    // above it. Returns whether `keep` changed.
    bool PlaceClearOf(CMDIChildWnd* window, CMDIChildWnd* keep, QSize least);

    // --- commands ---
    QAction* GetCommandAction(int id) const;
    // The command's state from its update handler (disabled when nobody handles it).
    CCmdUI QueryCommand(int id);
    // Runs the command through the route when its update handler enables it; returns whether it
    // ran.
    bool ExecuteCommand(int id);
    // The route without the enabling check.
    bool RouteCommand(int id);
    // The accelerator table's command for a key, 0 for none.
    int FindAccelerator(const QKeyEvent& event) const;
    const CCommandDef* FindCommandDef(int id) const;

    // --- menus, toolbar, status bar, timer ---
    void SetMenuResource(int resourceId);
    // The titles of the menu bar's popups, left to right (the right-hand one last).
    QStringList GetMenuTitles() const;
    // The popup of the shown menu bar with this title (without "&"), or null.
    QMenu* FindMenu(const QString& title) const;
    // Runs the update handlers of a menu's items, as before it opens.
    void UpdateMenu(QMenu* menu);

    // The resources' toolbar, each button with its command's picture.
    bool CreateToolBar();
    QToolBar* GetToolBar() const { return toolBar; }
    // The message and, at the right end, the resources' key-state indicators.
    bool CreateStatusBar(const char* idleText);
    QLabel* GetIndicator(int index) const;
    // A pane of the status bar between the message and the key-state indicators, wide enough
    // for `widest` (Windows-1251); returns its number, from 0, for the two below.
    // A pane as wide as `widest` says; with an empty one, as wide as its text.
    int AddStatusPane(const char* widest);
    // A pane shows or is left out; it is shown when added.
    void ShowPane(int pane, bool shown);
    // Windows-1251; the pane is redrawn only when its text changes.
    void SetPaneText(int pane, std::string_view text);
    QString GetPaneText(int pane) const;
    const QLabel* GetPaneLabel(int pane) const {
        return pane >= 0 && pane < int(paneLabels.size()) ? paneLabels[size_t(pane)] : nullptr;
    }
    // A command's message (Windows-1251) in the status bar for a few seconds, until the next
    // command or prompt replaces it; an empty one brings back the idle text.
    void SetStatusMessage(const std::string& text);
    int SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    virtual void OnTimer(int id) { (void)id; }

    // --- placement kept for the next start ---
    // The main window's place, size and maximized state, in the application's settings; on
    // closing, before the documents go.
    virtual void SaveWindowPlacement() const;
    // Before the first show; false when none was kept.
    bool RestoreWindowPlacement();

    // Idle: the toolbar's buttons and the key-state indicators.
    virtual void OnIdleUpdate();
    // "Kavro - Kavro1" ("Kavro - Kavro1 *" while it is modified), or the application's title
    // alone.
    void UpdateFrameTitle();
    // The menu bar of the active window (the main menu when none is shown), and the title.
    void UpdateMenuBar() { OnChildActivated(nullptr); }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window that became active (null: none); switches the menu bar.
    virtual void OnChildActivated(CMDIChildWnd* frame);

private:
    struct CBuiltMenu {
        std::vector<QMenu*> left;
        QMenu* right = nullptr;
    };

    static const CCommandRow<CMDIFrameWnd> kCommands[];

    void OnViewToolbar();
    void OnViewStatusBar();
    // The windows as a cascade inside the area, at a size worth working in.
    void OnWindowCascade();
    void OnWindowTile();
    // Minimised windows in a row along the bottom.
    void OnWindowArrange();
    // One more window on the active document.
    void OnWindowNew();
    // Окна...: every window in a list to choose from.
    void OnWindowChooser();
    void OnUpdateViewToolbar(CCmdUI& ui) const;
    void OnUpdateViewStatusBar(CCmdUI& ui) const;
    // The window commands need a window.
    void OnUpdateWindowCommand(CCmdUI& ui) const;

    // Placement of the document windows: a new one a step from the others, inside the area.
    int CascadeStep() const;
    void PlaceNewChild(CMDIChildWnd* frame);
    void FitChildrenInside();

    // Where a command goes: the active view, its document, the active window, this frame, the
    // application; the missing ones are null.
    std::array<CCmdTarget*, 5> CommandRoute();
    QAction* ActionFor(int id);
    void ApplyState(QAction* action, const CCmdUI& ui);
    void BuildMenu(const CMenuDef& def);
    QMenu* NewPopup(const char* text, QWidget* parent);
    void FillWindowList(QMenu* menu);
    // A ListPopup's entries, asked of the application as it opens.
    void FillList(QMenu* menu, int firstId);
    void UpdateRecentFileItems();
    void UpdateIndicators();
    bool IsLockOn(int lock) const;

    CWinApp& app;
    const CResources& resources;
    // The zoom, the font, the theme and the windows in turn.
    CViewCommands viewCommands{*this};
    QMdiArea* mdiArea;
    QToolBar* toolBar = nullptr;
    QLabel* idleLabel = nullptr;
    std::vector<QLabel*> indicatorLabels;
    std::vector<QLabel*> paneLabels;
    std::vector<QString> indicatorTexts;
    std::map<int, QAction*> actions;
    std::map<int, CBuiltMenu> menus;
    std::vector<std::pair<QKeySequence, int>> accelerators;
    std::vector<QAction*> windowListActions;
    QAction* moreWindowsAction = nullptr; // the chooser's item, after the ninth window
    std::vector<CMDIChildWnd*> children;
    std::map<int, int> timers; // Qt's timer id to ours
    int mainMenu;
    int currentMenu = 0;
    int recentFilesFirst = 0; // the command of the recent-file list's first item
    bool capsLock = false, numLock = false, scrollLock = false;
};
