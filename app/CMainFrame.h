// The main window: toolbar, status bar, the terminal's show-and-hide command and the help topics;
// it polls the programs when one of them says that it changed, and shows what the poll found.
#pragma once

#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "platform/CMDIFrameWnd.h"

class CDocTemplate;
class CKavroDoc;
class CKavroView;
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
    // Windows come up by the user's action or by these rules, and the active window stays on
    // top; the terminal never hides the line the user's eyes are on (a paused line, else the
    // caret's) — beside a maximized editor, or one that leaves it no room, it takes a band at
    // the bottom and the editor keeps the part above.
    // A program wrote: a terminal hidden or covered comes up where it covers no part of the active
    // window, which keeps the keys and stays on top.
    void ShowTerminalForOutput();
    // A program began to wait for a line: the terminal shows, clear of the program's line in its
    // editor, and takes the keys.
    void BringTerminalForInput();
    // A program paused (a breakpoint, a step, Pause): its editor scrolls to the line; when the
    // line is hidden, the active window moves off it, keeping the keys and its place on top, and
    // the editor nearest the top comes up under it if another window still hides the line.
    void ShowProgramPaused(const CKavroDoc* doc);
    // A debugging window just made, before it shows, or one in the way of a paused line: where
    // it covers neither the text of its program's editor nor the terminal, in the right or lower
    // part of the area, when there is room (else it stays where it is).
    void PlaceDebuggingWindow(CMDIChildWnd* frame, const CKavroDoc& doc);
    // The program's editor window nearest the top, or null.
    CMDIChildWnd* GetEditorFrame(const CKavroDoc* doc) const;
    // In the area's coordinates: the line an editor window must keep in sight, and its text as
    // it shows (from the window's corner to the end of the longest line and of the last line).
    QRect GetLineInSight(CMDIChildWnd* editorFrame) const;
    QRect GetTextInSight(CMDIChildWnd* editorFrame) const;
    // A program ended by a run-time error: its editor nearest the top is made active, to show
    // the line; null when none of its editors shows.
    CKavroView* ShowProgramEditor(const CKavroDoc* doc);
    // What the panes show.
    QString GetProgramPaneText() const { return GetPaneText(programPane); }
    QString GetCaretPaneText() const { return GetPaneText(caretPane); }
    QString GetEncodingPaneText() const { return GetPaneText(encodingPane); }
    QString GetCheckPaneText() const { return GetPaneText(checkPane); }
    const QLabel* GetCheckPaneLabel() const { return GetPaneLabel(checkPane); }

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

    // Окна → Для отладки: the active program's editor, the terminal and the program's debugging
    // windows side by side, none covering another.
    void OnWindowDebugLayout();
    void OnUpdateWindowDebugLayout(CCmdUI& ui) const;
    // Whether a window above the editor hides part of its line in sight.
    bool IsLineCovered(CMDIChildWnd* editor) const;
    // `window` moved off `editor`, which keeps its line in sight if it gave up room.
    void MoveClearOf(CMDIChildWnd* window, CMDIChildWnd* editor);
    void OnHelpTopics();
    // F6 and Shift+F6: from the terminal to the program it serves, else to the terminal.
    void OnNextPane();
    void OnUpdateNextPane(CCmdUI& ui) const;
    // Checked while the terminal's window shows.
    void OnUpdateTerminal(CCmdUI& ui) const;

    CDocTemplate& programs;
    CTerminalDoc& terminal;
    int checkPane = -1; // the error the check of the text as it is typed found
    int programPane = -1;
    int caretPane = -1;
    int encodingPane = -1;
    CKavroDoc* lastProgram = nullptr;
};
