// The main window: toolbar, status bar, the 1-millisecond timer that polls every program, the
// terminal's show-and-hide command and the help topics.
#pragma once

#include "document/CCommandTable.h"
#include "platform/CMDIFrameWnd.h"

class CKavroDoc;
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

    // --- the program the shell works on ---
    // The active window's program; with the terminal active, the program it serves.
    CKavroDoc* GetActiveProgram() const;
    // The terminal serves the program waiting longest for a line, else the one last active.
    CKavroDoc* GetServedProgram() const;
    void ForgetProgram(const CKavroDoc* doc);
    // A program wrote: a hidden terminal shows, on top, the active window keeping the keys.
    void ShowTerminalForOutput();
    // A program began to wait for a line: the terminal shows and takes the keys.
    void BringTerminalForInput();
    // A program paused (a breakpoint, a step, Pause): its editor nearest the top comes up to show
    // the line, unless it is on top already; the keys stay where they are.
    void ShowProgramPaused(const CKavroDoc* doc);
    // What the panes show.
    QString GetProgramPaneText() const { return GetPaneText(programPane); }
    QString GetCaretPaneText() const { return GetPaneText(caretPane); }
    QString GetEncodingPaneText() const { return GetPaneText(encodingPane); }

protected:
    void OnChildActivated(CMDIChildWnd* frame) override;

private:
    static const CCommandRow<CMainFrame> kCommands[];

    // The active program's state, the editor's caret and the encoding of the active program's
    // file, as panes of the status bar.
    void CreateStatusPanes();
    void UpdateStatusPanes();

    void OnHelpTopics();
    // Checked while the terminal's window shows.
    void OnUpdateTerminal(CCmdUI& ui) const;

    int programPane = -1;
    int caretPane = -1;
    int encodingPane = -1;
    CKavroDoc* lastProgram = nullptr;
};
