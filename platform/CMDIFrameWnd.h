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
#include <vector>

#include "document/CCmdTarget.h"
#include "document/CCommandTable.h"
#include "document/CResources.h"

class CDocument;
class CMDIChildWnd;
class CScrollView;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
public:
    // `menuResource` is the menu shown while no document window supplies one.
    CMDIFrameWnd(const CResources& resources, int menuResource);
    ~CMDIFrameWnd() override;

    void AddChildFrame(CMDIChildWnd* frame);
    // The active document window (hidden ones never are).
    CMDIChildWnd* MDIGetActive() const;
    CScrollView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // Every document window, in the order they were made.
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    // The visible window just below `frame` in the stacking order, if any.
    CMDIChildWnd* GetNextWindowBelow(CMDIChildWnd* frame) const;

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

    bool CreateToolBar(const std::function<QIcon(int)>& iconFor);
    QToolBar* GetToolBar() const { return toolBar; }
    bool CreateStatusBar(const char* idleText, std::span<const char* const> indicators);
    QLabel* GetIndicator(int index) const;
    // A message (Windows-1251) in the status bar until the next prompt replaces it; an empty one
    // brings back the idle text.
    void SetStatusMessage(const std::string& text);
    int SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    virtual void OnTimer(int id) { (void)id; }

    // Idle: the toolbar's buttons and the key-state indicators.
    void OnIdleUpdate();
    // "Kavro - Kavro1", or the application's title alone.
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
    void OnWindowCascade();
    void OnWindowTile();
    // Minimised windows in a row along the bottom.
    void OnWindowArrange();
    // One more window on the active document.
    void OnWindowNew();
    void OnUpdateViewToolbar(CCmdUI& ui) const;
    void OnUpdateViewStatusBar(CCmdUI& ui) const;
    // The window commands need a window.
    void OnUpdateWindowCommand(CCmdUI& ui) const;

    // Where a command goes: the active view, its document, the active window, this frame, the
    // application; the missing ones are null.
    std::array<CCmdTarget*, 5> CommandRoute();
    QAction* ActionFor(int id);
    void ApplyState(QAction* action, const CCmdUI& ui);
    void BuildMenu(const CMenuDef& def);
    QMenu* NewPopup(const char* text, QWidget* parent);
    void FillWindowList(QMenu* menu);
    void UpdateRecentFileItems();
    void UpdateIndicators();

    const CResources& resources;
    QMdiArea* mdiArea;
    QMenuBar* rightBar;
    QToolBar* toolBar = nullptr;
    QLabel* idleLabel = nullptr;
    std::vector<QLabel*> indicatorLabels;
    std::vector<QString> indicatorTexts;
    std::map<int, QAction*> actions;
    std::map<int, CBuiltMenu> menus;
    std::vector<std::pair<QKeySequence, int>> accelerators;
    std::vector<QAction*> windowListActions;
    std::vector<CMDIChildWnd*> children;
    std::map<int, int> timers; // Qt's timer id to ours
    int mainMenu;
    int currentMenu = 0;
    bool capsLock = false, numLock = false, scrollLock = false;
};
