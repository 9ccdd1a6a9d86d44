#include "CKavroDoc.h"

#include <sstream>

#include "CKavroApp.h"
#include "CMainFrame.h"
#include "CRecoveryKeeper.h"
#include "Resources.h"
#include "compiler/CompileText.h"
#include "document/CArchive.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/MessageBox.h"
#include "vm/RunTimeReport.h"

namespace {
const char* const kCompileErrorCaption = "Ошибка компиляции"_cp;
const char* const kNoTextToSave = "Окно с текстом программы закрыто: сохранять нечего."_cp;

QWidget* MainWindow() {
    CWinApp* app = CWinApp::Get();
    return app != nullptr ? app->GetMainWnd() : nullptr;
}

// Starting and pausing are refused when the machine changed state under the command.
template <typename Attempt>
void ShowingRefusal(Attempt&& attempt) {
    try {
        attempt();
    } catch (const ERunTime& refusal) {
        ShowMessageBox(MainWindow(), refusal.message, res::kAppTitle, MsgIcon::Warning);
    }
}
} // namespace

CKavroDoc::CKavroDoc(CTerminalDoc& terminal) : terminalPort(terminal), machine(terminalPort) {
    text->AddListener(&breakpoints);
}

// The machine goes with the document: a waiting input is released and the worker joined. A
// closing editor may keep the text a moment longer.
CKavroDoc::~CKavroDoc() {
    if (CKavroApp* app = CKavroApp::Get()) {
        if (app->GetMainFrame() != nullptr)
            app->GetMainFrame()->ForgetProgram(this);
        if (app->GetRecoveryKeeper() != nullptr)
            app->GetRecoveryKeeper()->Forget(this);
    }
    ReleaseText();
}

CKavroView* CKavroDoc::GetEditorView() const {
    if (CWinApp* app = CWinApp::Get(); app != nullptr && app->GetMainWnd() != nullptr)
        if (auto* active = dynamic_cast<CKavroView*>(app->GetMainWnd()->GetActiveView());
            active != nullptr && active->GetDocument() == this)
            return active;
    for (CView* view : GetViews())
        if (auto* editor = dynamic_cast<CKavroView*>(view))
            return editor;
    return nullptr;
}

bool CKavroDoc::HasEditor() const {
    for (CView* view : GetViews())
        if (dynamic_cast<CKavroView*>(view) != nullptr)
            return true;
    return false;
}

bool CKavroDoc::HoldsDataIn(const CView* view) const {
    if (dynamic_cast<const CKavroView*>(view) == nullptr)
        return false;
    for (CView* other : GetViews())
        if (other != view && dynamic_cast<CKavroView*>(other) != nullptr)
            return false;
    return true;
}

void CKavroDoc::OnViewRemoved() {
    if (!HasEditor())
        ReleaseText();
}

void CKavroDoc::ReleaseText() {
    if (text == nullptr)
        return;
    text->RemoveListener(&breakpoints);
    text.reset();
}

// --- compiling -------------------------------------------------------------------------------

bool CKavroDoc::Compile(bool force) {
    CKavroView* editor = GetEditorView();
    if (editor == nullptr || text == nullptr)
        return false; // no text left to compile
    if (!force && !text->IsModifiedSinceCompile())
        return true;
    CCompileOutcome outcome = CompileText(text->GetBuffer().GetText());
    if (outcome.Succeeded()) {
        text->SetModifiedSinceCompile(false);
        const std::vector<int32_t> stops = breakpoints.Resolve(outcome.commands);
        // Stops the machine, waiting for a step in progress, so the next run starts afresh.
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
        stoppedByError = false;
        machine.SetBreakpoints(stops);
        UpdateAllViews(nullptr);
        return true;
    }
    editor->MoveCaret(outcome.line - 1, outcome.column - 1, false);
    UpdateAllViews(nullptr);
    ShowMessageBox(editor, outcome.message, kCompileErrorCaption, MsgIcon::Warning);
    return false;
}

// --- files -----------------------------------------------------------------------------------

// Reading puts every editor's caret and selection at the start of the text.
void CKavroDoc::Serialize(CArchive& archive) {
    if (text == nullptr)
        return;
    if (archive.IsStoring()) {
        archive.WriteString(GetFileBytes());
        return;
    }
    CDecodedSource source = DecodeSource(archive.ReadAll());
    if (source.refusal) {
        archive.Refuse(SourceRefusalText(*source.refusal));
        return;
    }
    format = source.format;
    std::istringstream in(std::move(source.text));
    text->ReadFrom(in);
}

std::string CKavroDoc::GetFileBytes() const {
    if (text == nullptr)
        return {};
    std::ostringstream lines;
    text->WriteTo(lines);
    return EncodeSource(lines.str(), format);
}

bool CKavroDoc::RestoreText(std::string_view bytes, CSourceFormat kept) {
    CDecodedSource source = DecodeSource(bytes, kept);
    if (text == nullptr || source.refusal)
        return false;
    format = kept;
    CLineBuffer lines;
    std::istringstream in(std::move(source.text));
    lines.ReadFrom(in);
    text->LoadUnsaved(std::move(lines));
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    return true;
}

bool CKavroDoc::OnSaveDocument(const std::string& path) {
    // Without its editors the document has no text: writing would empty the file.
    if (text == nullptr) {
        lastFileError = kNoTextToSave;
        return false;
    }
    if (!CDocument::OnSaveDocument(path))
        return false;
    text->MarkSaved();
    return true;
}

// --- the poll --------------------------------------------------------------------------------

void CKavroDoc::OnIdle() {
    // A program that writes needs the terminal in sight, one that waits for a line its keys.
    const bool wrote = terminalPort.TakeWrote();
    const bool waits = terminalPort.TakeBeganWaiting();
    if (CKavroApp* app = CKavroApp::Get(); app != nullptr && app->GetMainFrame() != nullptr) {
        if (waits)
            app->GetMainFrame()->BringTerminalForInput();
        else if (wrote)
            app->GetMainFrame()->ShowTerminalForOutput();
    }
    try {
        if (machine.Poll()) {
            UpdateAllViews(nullptr);
            if (machine.GetState() == VMState::Paused && machine.GetRestCount() != shownPause) {
                shownPause = machine.GetRestCount();
                if (CKavroApp* app = CKavroApp::Get(); app != nullptr && app->GetMainFrame())
                    app->GetMainFrame()->ShowProgramPaused(this);
            }
        }
    } catch (const ERunTime& error) {
        stoppedByError = true;
        UpdateAllViews(nullptr);
        ReportRunTimeError(error);
    }
}

CKavroDoc::ProgramStatus CKavroDoc::GetStatus() const {
    switch (machine.GetState()) {
    case VMState::Running:
        return terminalPort.IsWaitingForInput() ? ProgramStatus::WaitingForInput
                                                : ProgramStatus::Running;
    case VMState::Paused: return ProgramStatus::Paused;
    case VMState::Error: return ProgramStatus::StoppedByError;
    default: return stoppedByError ? ProgramStatus::StoppedByError : ProgramStatus::Stopped;
    }
}

int32_t CKavroDoc::GetPausedLine() const {
    // A running machine's lock is not waited for.
    if (machine.GetState() != VMState::Paused)
        return 0;
    CVirtualMachine::CViewLock lock(machine);
    const int32_t pc = machine.GetPc();
    if (machine.GetState() != VMState::Paused || pc < 0 || pc >= machine.GetCodeCount())
        return 0;
    return machine.GetCode()[size_t(pc)].line;
}

void CKavroDoc::ChooseFrame(int frame) {
    chosenFrame = frame;
    framePause = GetPauseSerial();
    UpdateAllViews(nullptr, kFrameChosenHint);
}

void CKavroDoc::ToggleBreakpoint(int32_t line) {
    breakpoints.Toggle(line);
    // Until the next compile a breakpoint stands where it was set.
    std::vector<int32_t> stops;
    for (const int32_t b : breakpoints.Lines())
        if (!breakpoints.IsHollow(b))
            stops.push_back(b + 1);
    machine.SetBreakpoints(std::move(stops));
    UpdateAllViews(nullptr);
}

void CKavroDoc::ReportRunTimeError(const ERunTime& error) {
    CVMCommand failed;
    {
        CVirtualMachine::CViewLock lock(machine);
        failed = machine.GetCurrent();
    }
    ShowMessageBox(MainWindow(), RunTimeReport(failed, error.message), kRunTimeErrorTitle,
                   MsgIcon::Error);
    machine.Stop();
}

// --- commands --------------------------------------------------------------------------------

// Save and save as have no handler here: without the editor they are disabled, otherwise the
// frame decides and saves.
const CCommandRow<CKavroDoc> CKavroDoc::kCommands[] = {
    {cmd::kCompile, &CKavroDoc::OnCompile, &CKavroDoc::OnUpdateHasText},
    {cmd::kRun, &CKavroDoc::OnRun, &CKavroDoc::OnUpdateStart},
    {cmd::kRestart, &CKavroDoc::OnRestart, &CKavroDoc::OnUpdateStart},
    {cmd::kRunToCursor, &CKavroDoc::OnRunToCursor, &CKavroDoc::OnUpdateStart},
    {cmd::kStepInto, &CKavroDoc::OnStepInto, &CKavroDoc::OnUpdateStart},
    {cmd::kVmStep, &CKavroDoc::OnVmStep, &CKavroDoc::OnUpdateStart},
    {cmd::kStop, &CKavroDoc::OnStop, &CKavroDoc::OnUpdateStop},
    {cmd::kPause, &CKavroDoc::OnPause, &CKavroDoc::OnUpdatePause},
    {cmd::kStepOver, &CKavroDoc::OnStepOver, &CKavroDoc::OnUpdateStart},
    {cmd::kStepOut, &CKavroDoc::OnStepOut, &CKavroDoc::OnUpdateStart},
    {cmd::kToggleBreakpoint, &CKavroDoc::OnToggleBreakpoint, &CKavroDoc::OnUpdateHasText},
    {cmd::kCodeWindow, &CKavroDoc::OnCodeWindow, nullptr},
    {cmd::kStackWindow, &CKavroDoc::OnStackWindow, nullptr},
    {cmd::kVariablesWindow, &CKavroDoc::OnVariablesWindow, nullptr},
    {cmd::kCallsWindow, &CKavroDoc::OnCallsWindow, nullptr},
    {cmd::kFileSave, nullptr, &CKavroDoc::OnUpdateHasText},
    {cmd::kFileSaveAs, nullptr, &CKavroDoc::OnUpdateHasText},
};

bool CKavroDoc::OnCommand(int id) {
    return OnCommandFrom(kCommands, *this, id);
}

bool CKavroDoc::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CKavroDoc::OnUpdateHasText(CCmdUI& ui) const {
    ui.Enable(HasText());
}

void CKavroDoc::OnUpdateStart(CCmdUI& ui) const {
    ui.Enable(HasText() && machine.GetState() != VMState::Running);
}

void CKavroDoc::OnUpdateStop(CCmdUI& ui) const {
    const VMState state = machine.GetState();
    ui.Enable(state == VMState::Running || state == VMState::Paused);
}

void CKavroDoc::OnUpdatePause(CCmdUI& ui) const {
    ui.Enable(machine.GetState() == VMState::Running);
}

void CKavroDoc::StartMachine(StepMode mode, int32_t line) {
    if (machine.GetState() == VMState::Stopped)
        ++runSerial;
    stoppedByError = false;
    ShowingRefusal([&] { machine.Start(mode, line); });
}

void CKavroDoc::OnCompile() {
    Compile(true);
}

void CKavroDoc::OnRun() {
    if (!Compile(false))
        return;
    StartMachine(StepMode::Run, -1);
    UpdateAllViews(nullptr);
}

void CKavroDoc::OnRestart() {
    if (!Compile(false))
        return;
    machine.Stop();
    StartMachine(StepMode::Run, -1);
}

void CKavroDoc::OnRunToCursor() {
    if (!Compile(false))
        return;
    // Compiling never closes the editor: it is still there.
    StartMachine(StepMode::RunToLine, GetEditorView()->GetCaretLine() + 1);
}

void CKavroDoc::OnStepInto() {
    if (Compile(false))
        StartMachine(StepMode::StepInto, -1);
}

void CKavroDoc::OnVmStep() {
    if (Compile(false))
        StartMachine(StepMode::StepCommand, -1);
}

void CKavroDoc::OnStepOver() {
    if (Compile(false))
        StartMachine(StepMode::StepOver, -1);
}

void CKavroDoc::OnStepOut() {
    if (Compile(false))
        StartMachine(StepMode::StepOut, -1);
}

void CKavroDoc::OnToggleBreakpoint() {
    ToggleBreakpoint(GetEditorView()->GetCaretLine()); // enabled only with the editor
}

void CKavroDoc::OnStop() {
    machine.Stop();
}

void CKavroDoc::OnPause() {
    ShowingRefusal([this] { machine.Pause(); });
}

void CKavroDoc::OnCodeWindow() {
    // Without its editor there is nothing to compile: the window shows the installed code.
    if (HasText() && !Compile(false))
        return;
    OpenWindow(CKavroApp::kCodeTemplate);
}

void CKavroDoc::OnStackWindow() {
    OpenWindow(CKavroApp::kStackTemplate);
}

void CKavroDoc::OnVariablesWindow() {
    OpenWindow(CKavroApp::kVariablesTemplate);
}

void CKavroDoc::OnCallsWindow() {
    OpenWindow(CKavroApp::kCallsTemplate);
}

void CKavroDoc::OpenWindow(size_t templateIndex) {
    CKavroApp* app = CKavroApp::Get();
    CDocTemplate* docTemplate = app != nullptr ? app->GetTemplate(templateIndex) : nullptr;
    if (docTemplate == nullptr)
        return;
    if (CMDIChildWnd* frame = docTemplate->CreateNewFrame(this))
        docTemplate->InitialUpdateFrame(frame, this);
}
