// The main window: toolbar, status bar, the terminal's show-and-hide command and the help topics;
// it polls the programs when one of them says that it changed, and shows what the poll found.
#pragma once

#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "platform/CMDIFrameWnd.h"

class CDocTemplate;
class CKavroDoc;
class CMDIChildWnd;
class CTerminalDoc;
struct CProgramNews;

class CMainFrame : public CMDIFrameWnd, private CDocumentListener {
public:
    // The main window of `app`, whose programs `programs` makes and whose one terminal is
    // `terminal`.
    CMainFrame(CWinApp& app, CDocTemplate& programs, CTerminalDoc& terminal);
    ~CMainFrame() override;

    // The toolbar and the status bar; false when a part cannot be made.
    bool Create();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;
    // With the toolbar and the indicators, the panes of the status bar.
    void OnIdleUpdate() override;

    // The terminal's window, or null before it exists.
    CMDIChildWnd* GetTerminalFrame() const;
    // With the placement, whether the terminal shows, for the next start.
    void SaveWindowPlacement() const override;
    static bool WasTerminalShown();
    void OnTerminal();

    // --- the programs ---
    // Polls every program and shows what it found; a program calls for it when it changed
    // (CProgramWindows::RequestPoll).
    void PollPrograms();
    // The active window's program; with the terminal active, the program it serves.
    CKavroDoc* GetActiveProgram() const;
    // The terminal serves the program waiting longest for a line, else the one last active.
    CKavroDoc* GetServedProgram() const;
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

    // What one program's poll found, shown: the terminal, the paused line, then the error.
    void ShowNews(CKavroDoc& program, const CProgramNews& news);
    // The program last active goes: the terminal serves none of its own choosing.
    void OnDocumentClosing(CDocument& doc) override;
    void SetLastProgram(CKavroDoc* program);

    // The active program's state, the editor's caret and the encoding of the active program's
    // file, as panes of the status bar.
    void CreateStatusPanes();
    void UpdateStatusPanes();

    void OnHelpTopics();
    // F6 and Shift+F6: from the terminal to the program it serves, else to the terminal.
    void OnNextPane();
    void OnUpdateNextPane(CCmdUI& ui) const;
    // Checked while the terminal's window shows.
    void OnUpdateTerminal(CCmdUI& ui) const;

    CDocTemplate& programs;
    CTerminalDoc& terminal;
    int programPane = -1;
    int caretPane = -1;
    int encodingPane = -1;
    CKavroDoc* lastProgram = nullptr;
};
