// The main window: toolbar, status bar, the 1-millisecond timer that polls every program, the
// terminal's show-and-hide command and the help topics.
#pragma once

#include "document/CCommandTable.h"
#include "platform/CMDIFrameWnd.h"

class CMDIChildWnd;

class CMainFrame : public CMDIFrameWnd {
public:
    static constexpr int kPollTimer = 0;

    CMainFrame();

    // The toolbar, the status bar and the timer; false when a part cannot be made.
    bool Create();
    void OnTimer(int id) override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // The terminal's window, or null before it exists.
    CMDIChildWnd* GetTerminalFrame() const;
    // With the placement, whether the terminal shows, for the next start.
    void SaveWindowPlacement() const override;
    static bool WasTerminalShown();
    void OnTerminal();

private:
    static const CCommandRow<CMainFrame> kCommands[];

    void OnHelpTopics();
    // Checked while the terminal's window shows.
    void OnUpdateTerminal(CCmdUI& ui) const;
};
