// The document of one source program: it owns the program's machine and its text, which every
// editor window of it shows, and carries the commands of the program menu with their enabling.
// The text goes when the last editor window closes; the machine's windows may stay. What it needs
// of the windows around it comes through CProgramWindows; what its program did, it tells in what
// its poll returns.
#pragma once

#include <deque>

#include <memory>
#include <optional>
#include <string>

#include "CLiveCheck.h"
#include "CProgramWindows.h"
#include "document/CBreakpoints.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CLineValues.h"
#include "document/CProgramTerminal.h"
#include "document/CTextOwner.h"
#include "editor/CMachineOwner.h"
#include "text/CTextDocument.h"
#include "text/CTextListener.h"
#include "text/SourceEncoding.h"
#include "vm/CVirtualMachine.h"

class CKavroView;
class CTerminalDoc;

// What a poll of a program found, for the windows to show.
struct CProgramNews {
    bool wrote = false;        // it wrote since the last poll: the terminal shows
    bool beganWaiting = false; // it began to wait for a line: the terminal takes the keys
    bool paused = false;       // it came to a pause not shown before: its line comes into sight
    // The run-time error that ended it, to report once the rest is shown (ReportRunTimeError).
    std::optional<ERunTime> error;
    // The background compile found another error in the text (its message), or none ("").
    std::optional<std::string> checked;
};

class CKavroDoc : public CDocument, public CMachineOwner, public CTextOwner {
public:
    // The machine prints into and reads from `terminal`; `windows` are the windows around the
    // document, which outlive it.
    CKavroDoc(CTerminalDoc& terminal, CProgramWindows& windows);
    ~CKavroDoc() override;

    const CVirtualMachine& GetMachine() const override { return machine; }
    CVirtualMachine& GetMachine() { return machine; }
    // The editor the user works in: the active window's when it is one of this document's
    // editors, else the first of them; none once the last has closed.
    CKavroView* GetEditorView() const;
    std::shared_ptr<CTextDocument> GetSharedText() const override { return text; }
    bool HasText() const { return text != nullptr; }

    // Compiles the editor's text when `force` or when it changed since the last compile; true
    // when the installed code is the current text. A compile error moves the caret to it and is
    // shown; the machine then stays as it was.
    bool Compile(bool force);

    // Reading takes the file's encoding by the rule kavro-run reads by, and refuses a file with a
    // character that Windows-1251 lacks; writing gives the text the file's encoding back.
    void Serialize(CArchive& archive) override;
    // How the file holds the text: as it was read, kept by Save As; a new text's is Windows-1251.
    CSourceFormat GetSourceFormat() const { return format; }
    // The text as its file holds it, in its format; empty without the text.
    std::string GetFileBytes() const;
    // A text kept in `format` that no file holds: it takes the place of the text, changed since it
    // was saved. False when the bytes are no text in that format.
    bool RestoreText(std::string_view bytes, CSourceFormat format);
    // A text taken in whole as a file's (a task's program from the workbook): Windows-1251 in a
    // file's form, unmodified, compiled afresh before it runs.
    void ReadText(std::string_view lines);
    bool OnSaveDocument(const std::string& path) override;
    // The poll, when the machine or the terminal said that something changed: the views follow
    // the machine's changes, and the news tell the windows the rest.
    CProgramNews Poll();
    // The report "Ошибка исполнения" of an error a poll found, its plain sentence first, with the
    // caret of `shown` (none: the document's editor) put on the error's line; the machine stops
    // after it.
    void ReportRunTimeError(const ERunTime& error, CKavroView* shown = nullptr);
    // The text lives in the editors together: the last of them holds it.
    bool HoldsDataIn(const CView* view) const override;
    void OnViewRemoved() override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // What the program is doing, as the status bar shows it.
    enum class ProgramStatus { Stopped, StoppedByError, Running, WaitingForInput, Paused };
    ProgramStatus GetStatus() const;
    // The 1-based source line of the command a paused program goes on with, 0 when not paused.
    int32_t GetPausedLine() const;
    // The program's way to the terminal: whether it waits for input, and since when.
    const CProgramTerminal& GetTerminalPort() const { return terminalPort; }

    // The hint of UpdateAllViews when another frame of the call chain was chosen.
    static constexpr long kFrameChosenHint = 1;
    CBreakpoints& GetBreakpoints() { return breakpoints; }
    const CBreakpoints& GetBreakpoints() const override { return breakpoints; }
    // Sets or clears the breakpoint on a 0-based line; the machine takes it at once, and while
    // the code is the text's it stands on the line it stops at (the next one with commands).
    void ToggleBreakpoint(int32_t line) override;
    // The installed code is compiled from the text as it is.
    bool IsCodeCurrent() const;
    // Counts the machine's pauses and stops (an install stops it too): a view that took its
    // picture of the machine at one of them knows when it is out of date.
    uint64_t GetPauseSerial() const { return machine.GetRestCount(); }
    // Counts the runs started from the stopped machine, which begin with fresh variables.
    uint64_t GetRunSerial() const { return runSerial; }
    // The frame of the call chain whose variables show (-1: the innermost), until the next pause.
    int GetChosenFrame() const { return framePause == GetPauseSerial() ? chosenFrame : -1; }
    void ChooseFrame(int frame);

    // --- the debugger that teaches (ProgramDebugger.cpp) ---
    // The values beside the lines, while Вид → "Значения на полях" is on.
    const CLineValues* GetLineValues() const override;
    std::optional<CLiveError> GetLiveError() const override;
    std::optional<std::string> DescribeName(std::string_view name) const override;
    // The choice of Вид → "Значения на полях", one for every program, kept in the settings.
    static bool AreLineValuesShown();
    static void ShowLineValues(bool shown);
    // "Строка 5, столбец 3: MESSAGE", as the status bar says it (Windows-1251).
    static std::string LiveErrorText(const CLiveError& error);
    // A background compile of the text is due or under way.
    bool IsLiveCheckPending() const { return liveCheck->IsPending(); }
    bool IsLiveCheckCompiling() const { return liveCheck->IsCompiling(); }

private:
    // Follows the text's changes: the values beside it and the check of it no longer stand.
    class CTextWatch : public CTextListener {
    public:
        explicit CTextWatch(CKavroDoc& doc) : doc(doc) {}
        void OnTextChanged(const CTextChange& change) override;

    private:
        CKavroDoc& doc;
    };

    void OnViewLineValues();
    void OnUpdateViewLineValues(CCmdUI& ui) const;
    void OnStepBack();
    void OnVmStepBack();
    void OnUpdateStepBack(CCmdUI& ui) const;
    // A step back while another one replays waits for it: both are taken, in turn.
    void StepBackBy(int id);
    bool IsSteppingBack() const;
    // At a rest of the machine: the values beside the lines, the terminal's mark of where the
    // program stands.
    void ShowRest();
    void OnTextEdited();
    // The program's text to check, and whether the program runs or is paused.
    std::optional<std::string> TextToCheck() const;
    bool IsProgramActive() const;

    // A command that starts the machine: the step mode it starts in.
    struct CStartCommand {
        int id;
        StepMode mode;
    };
    static const CStartCommand kStartCommands[];
    static const CCommandRow<CKavroDoc> kCommands[];

    static const CStartCommand* FindStartCommand(int id);
    // Compiles if needed and starts in `mode`: run to cursor to the caret's line.
    void OnStart(StepMode mode);
    // A paused program whose text changed cannot go on: the compile starts it from its
    // beginning. Asks first; false when the user keeps the pause.
    bool MayStartAgain();
    void OnCompile();
    void OnRestart();
    void OnStop();
    void OnPause();
    void OnToggleBreakpoint();
    void OnCodeWindow();
    void OnStackWindow();
    void OnVariablesWindow();
    void OnCallsWindow();
    // Compiling, and saving, need the editor's text.
    void OnUpdateHasText(CCmdUI& ui) const;
    // Run, restart, run to cursor and the steps: the text, and a machine that is not running.
    void OnUpdateStart(CCmdUI& ui) const;
    void OnUpdateStop(CCmdUI& ui) const;
    void OnUpdatePause(CCmdUI& ui) const;
    // Start, or its refusal shown when the machine changed state under the command. A start of
    // the stopped machine is a new run: the terminal shows where it begins.
    void StartMachine(StepMode mode, int32_t line);
    // Starting and pausing are refused when the machine changed state under the command.
    template <typename Attempt>
    void ShowingRefusal(Attempt&& attempt);

    bool HasEditor() const;
    void ReleaseText();
    // Every program document, for the choices that are all programs' at once.
    static std::vector<CKavroDoc*>& ProgramDocuments();

    CProgramWindows& windows;
    CTerminalDoc& terminal;
    // Before the machine, which writes and reads through it.
    CProgramTerminal terminalPort;
    CVirtualMachine machine;
    bool stoppedByError = false;
    uint64_t shownPause = 0; // the pause last brought into sight
    CBreakpoints breakpoints;
    uint64_t framePause = 0; // the pause the chosen frame was chosen at
    std::shared_ptr<CTextDocument> text = std::make_shared<CTextDocument>();
    CSourceFormat format;
    uint64_t runSerial = 0;
    int chosenFrame = -1;
    // The debugger that teaches.
    CLineValues lineValues;
    CTextWatch textWatch{*this};
    std::unique_ptr<CLiveCheck> liveCheck;
    bool liveNews = false;            // the check found another error since the last poll
    std::deque<int> stepsBackWaiting; // the commands of the steps back asked for during one
};
