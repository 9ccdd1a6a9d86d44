#include "CKavroDoc.h"

#include <QTime>
#include <sstream>
#include <utility>

#include "Resources.h"
#include "compiler/CompileText.h"
#include "compiler/GrammarMessages.h"
#include "document/CArchive.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "help/WinHelp.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "sysfuncs/RunTimeSentence.h"
#include "vm/RunTimeFailure.h"
#include "vm/RunTimeMessages.h"
#include "vm/RunTimeReport.h"

namespace {
const char* const kCompileErrorCaption = "Ошибка компиляции"_cp;
const char* const kNoTextToSave = "Окно с текстом программы закрыто: сохранять нечего."_cp;
const char* const kStartAgainQuestion = "Текст программы изменён, пока она стояла на паузе.\n"
                                        "Программа будет запущена заново. Продолжить?"_cp;

// "Подробнее" on an error's box: the help topic that explains its message, when there is one.
MsgHelp HelpOnTopic(const char* topic) {
    if (topic == nullptr || *topic == '\0')
        return {};
    return [id = std::string(topic)](QWidget* box) {
        WinHelp(box, CKavroView::kHelpFile, HelpCommand::Topic, id);
    };
}

// The column of a line's first character that is not a blank: where its statement starts.
int FirstNonBlank(std::string_view line) {
    const size_t at = line.find_first_not_of(" \t");
    return at == std::string_view::npos ? 0 : static_cast<int>(at);
}
} // namespace

// The machine and the terminal tell of their changes from the worker thread: the windows look.
CKavroDoc::CKavroDoc(CTerminalDoc& terminal, CProgramWindows& windows)
    : windows(windows), terminal(terminal),
      terminalPort(
          terminal, [&windows] { windows.RequestPoll(); }, &terminal),
      machine(terminalPort, [&windows] { windows.RequestPoll(); }) {
    text->AddListener(&breakpoints);
    text->AddListener(&textWatch);
    machine.KeepHistory(true);
    machine.RecordValues(AreLineValuesShown());
    liveCheck = std::make_unique<CLiveCheck>([this] { return TextToCheck(); },
                                             [this] { return IsProgramActive(); },
                                             [this, &windows] {
                                                 liveNews = true;
                                                 UpdateAllViews(nullptr);
                                                 windows.RequestPoll();
                                             });
    ProgramDocuments().push_back(this);
}

// The machine goes with the document: a waiting input is released and the worker joined. A
// closing editor may keep the text a moment longer.
CKavroDoc::~CKavroDoc() {
    std::erase(ProgramDocuments(), this);
    terminal.SetProgramMark(this, std::nullopt);
    ReleaseText();
}

template <typename Attempt>
void CKavroDoc::ShowingRefusal(Attempt&& attempt) {
    try {
        attempt();
    } catch (const ERunTime& refusal) {
        ShowMessageBox(windows.GetBoxOwner(), refusal.message, res::kAppTitle, MsgIcon::Warning);
    }
}

CKavroView* CKavroDoc::GetEditorView() const {
    if (auto* active = dynamic_cast<CKavroView*>(windows.GetActiveView());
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

// True only for an editor with no other editor of this document beside it: with two open, closing
// either loses nothing and the answer is false for both.
bool CKavroDoc::HoldsDataIn(const CView* view) const {
    if (dynamic_cast<const CKavroView*>(view) == nullptr)
        return false;
    for (CView* other : GetViews())
        if (other != view && dynamic_cast<CKavroView*>(other) != nullptr)
            return false;
    return true;
}

// HasEditor looks through the views still listed, so the text is released here only if the closed
// view has already left the list.
void CKavroDoc::OnViewRemoved() {
    if (!HasEditor())
        ReleaseText();
}

void CKavroDoc::ReleaseText() {
    if (text == nullptr)
        return;
    text->RemoveListener(&breakpoints);
    text->RemoveListener(&textWatch);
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
    // Where the rule gave up, or where the mark it wanted probably belongs; the box says both.
    editor->MoveCaret(outcome.CaretLine() - 1, outcome.CaretColumn() - 1, false);
    UpdateAllViews(nullptr);
    ShowMessageBox(editor, CompileErrorText(outcome), kCompileErrorCaption, MsgIcon::Warning,
                   MsgButtons::Ok, HelpOnTopic(grammar::HelpTopic(outcome.message)));
    return false;
}

bool CKavroDoc::IsCodeCurrent() const {
    return text != nullptr && !text->IsModifiedSinceCompile() && machine.GetCodeCount() > 0;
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
    // Decoded and read in the room of the bytes: a file's size of memory, not thrice that.
    CDecodedSource source = DecodeSourceInPlace(archive.ReadAll());
    if (source.refusal) {
        archive.Refuse(SourceRefusalText(*source.refusal));
        return;
    }
    format = source.format;
    text->ReadFrom(std::move(source.text));
}

std::string CKavroDoc::GetFileBytes() const {
    if (text == nullptr)
        return {};
    std::ostringstream lines;
    text->WriteTo(lines);
    return EncodeSource(lines.str(), format);
}

// Decoding and its tests come before any change, so a false result leaves the document as it was.
// The text is then read into a buffer of its own and put in place whole.
bool CKavroDoc::RestoreText(std::string_view bytes, CSourceFormat kept) {
    CDecodedSource source = DecodeSource(bytes, kept);
    if (text == nullptr || source.refusal)
        return false;
    format = kept;
    CLineBuffer lines;
    std::istringstream in(std::move(source.text));
    lines.ReadFrom(in);
    text->LoadUnsaved(std::move(lines));
    // No edit has been made, so the document is marked as modified by hand; otherwise it would
    // count as having nothing to save.
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    return true;
}

void CKavroDoc::ReadText(std::string_view lines) {
    if (text == nullptr)
        return;
    std::istringstream in{std::string(lines)};
    text->ReadFrom(in);
    SetModifiedFlag(false);
    UpdateAllViews(nullptr);
}

bool CKavroDoc::OnSaveDocument(const std::string& path) {
    // Without its editors the document has no text: writing would empty the file.
    if (text == nullptr) {
        lastFileError = kNoTextToSave;
        return false;
    }
    // The text is marked as saved only after the base class reports success; after a failed write
    // it still counts as changed.
    if (!CDocument::OnSaveDocument(path))
        return false;
    text->MarkSaved();
    return true;
}

// --- the poll --------------------------------------------------------------------------------

CProgramNews CKavroDoc::Poll() {
    CProgramNews news;
    news.wrote = terminalPort.TakeWrote();
    news.beganWaiting = terminalPort.TakeBeganWaiting();
    try {
        if (machine.Poll()) {
            ShowRest();
            UpdateAllViews(nullptr);
            if (machine.GetState() == VMState::Paused && machine.GetRestCount() != shownPause) {
                shownPause = machine.GetRestCount();
                news.paused = true;
            }
        }
    } catch (const ERunTime& error) {
        stoppedByError = true;
        ShowRest();
        UpdateAllViews(nullptr);
        news.error = error;
    }
    if (std::exchange(liveNews, false)) {
        const std::optional<CLiveError> found = liveCheck->GetError();
        news.checked = found ? LiveErrorText(*found) : std::string();
    }
    return news;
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
    // The state is read first without the lock, to avoid waiting for a running program, and again
    // under it, since it may have changed in between. A pc outside the code, such as one equal to
    // the command count, gives 0.
    CVirtualMachine::CViewLock lock(machine);
    const int32_t pc = machine.GetPc();
    if (machine.GetState() != VMState::Paused || pc < 0 || pc >= machine.GetCodeCount())
        return 0;
    return machine.GetCode()[size_t(pc)].line;
}

// The choice is stamped with the current pause: a frame chosen at serial 7 reads as -1 from serial
// 8 on, with nothing to reset. Both fields are set before the update, because the views ask for
// the chosen frame while they redraw.
void CKavroDoc::ChooseFrame(int frame) {
    chosenFrame = frame;
    framePause = GetPauseSerial();
    UpdateAllViews(nullptr, kFrameChosenHint);
}

void CKavroDoc::ToggleBreakpoint(int32_t line) {
    std::vector<int32_t> stops;
    if (IsCodeCurrent()) {
        // The code is the text's: a breakpoint takes the line it will stop at at once.
        CVirtualMachine::CViewLock lock(machine);
        stops = breakpoints.ToggleIn(machine.GetCode(), line);
    } else {
        // Until the next compile a breakpoint stands where it was set.
        breakpoints.Toggle(line);
        for (const int32_t b : breakpoints.Lines())
            if (!breakpoints.IsHollow(b))
                stops.push_back(b + 1);
    }
    machine.SetBreakpoints(std::move(stops));
    UpdateAllViews(nullptr);
}

void CKavroDoc::ReportRunTimeError(const ERunTime& error, CKavroView* shown) {
    CRunTimeFailure failure;
    {
        CVirtualMachine::CViewLock lock(machine);
        failure = FailureOf(machine, error);
    }
    // The text may have changed since the compile: a line it no longer has is not looked at.
    CKavroView* editor = shown != nullptr ? shown : GetEditorView();
    if (const int32_t line = failure.command.line;
        editor != nullptr && line >= 1 && line <= editor->GetBuffer().GetLineCount())
        editor->MoveCaret(line - 1, FirstNonBlank(editor->GetBuffer().GetLine(line - 1)), false);
    ShowMessageBox(windows.GetBoxOwner(), RunTimeErrorText(failure), kRunTimeErrorTitle,
                   MsgIcon::Error, MsgButtons::Ok, HelpOnTopic(msg::HelpTopic(error.message)));
    machine.Stop();
}

// --- commands --------------------------------------------------------------------------------

// Save and save as have no handler here: without the editor they are disabled, otherwise the
// frame decides and saves.
// Run, run to cursor and the steps differ only in their step mode; they are enabled as start is.
const CKavroDoc::CStartCommand CKavroDoc::kStartCommands[] = {
    {cmd::kRun, StepMode::Run},           {cmd::kRunToCursor, StepMode::RunToLine},
    {cmd::kStepInto, StepMode::StepInto}, {cmd::kVmStep, StepMode::StepCommand},
    {cmd::kStepOver, StepMode::StepOver}, {cmd::kStepOut, StepMode::StepOut},
};

const CCommandRow<CKavroDoc> CKavroDoc::kCommands[] = {
    {cmd::kCompile, &CKavroDoc::OnCompile, &CKavroDoc::OnUpdateHasText},
    {cmd::kRestart, &CKavroDoc::OnRestart, &CKavroDoc::OnUpdateStart},
    {cmd::kStop, &CKavroDoc::OnStop, &CKavroDoc::OnUpdateStop},
    {cmd::kPause, &CKavroDoc::OnPause, &CKavroDoc::OnUpdatePause},
    {cmd::kToggleBreakpoint, &CKavroDoc::OnToggleBreakpoint, &CKavroDoc::OnUpdateHasText},
    {cmd::kCodeWindow, &CKavroDoc::OnCodeWindow, nullptr},
    {cmd::kStackWindow, &CKavroDoc::OnStackWindow, nullptr},
    {cmd::kVariablesWindow, &CKavroDoc::OnVariablesWindow, nullptr},
    {cmd::kCallsWindow, &CKavroDoc::OnCallsWindow, nullptr},
    {cmd::kFileSave, nullptr, &CKavroDoc::OnUpdateHasText},
    {cmd::kFileSaveAs, nullptr, &CKavroDoc::OnUpdateHasText},
    // The debugger that teaches.
    {cmd::kViewLineValues, &CKavroDoc::OnViewLineValues, &CKavroDoc::OnUpdateViewLineValues},
    {cmd::kStepBack, &CKavroDoc::OnStepBack, &CKavroDoc::OnUpdateStepBack},
    {cmd::kVmStepBack, &CKavroDoc::OnVmStepBack, &CKavroDoc::OnUpdateStepBack},
};

const CKavroDoc::CStartCommand* CKavroDoc::FindStartCommand(int id) {
    for (const CStartCommand& start : kStartCommands)
        if (start.id == id)
            return &start;
    return nullptr;
}

bool CKavroDoc::OnCommand(int id) {
    if (const CStartCommand* start = FindStartCommand(id)) {
        OnStart(start->mode);
        return true;
    }
    return OnCommandFrom(kCommands, *this, id);
}

bool CKavroDoc::OnUpdateCommand(CCmdUI& ui) {
    if (FindStartCommand(ui.id) != nullptr) {
        OnUpdateStart(ui);
        return true;
    }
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
    terminal.SetProgramMark(this, std::nullopt); // it runs on from where it stands
    if (machine.GetState() == VMState::Stopped) {
        ++runSerial;
        lineValues.Clear();
        terminalPort.BeginRun();
        const std::string time = FromQt(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        terminal.BeginRun(GetTitle() + ", " + time);
    }
    stoppedByError = false;
    ShowingRefusal([&] { machine.Start(mode, line); });
}

void CKavroDoc::OnCompile() {
    Compile(true);
}

bool CKavroDoc::MayStartAgain() {
    if (machine.GetState() != VMState::Paused || text == nullptr || !text->IsModifiedSinceCompile())
        return true;
    return ShowMessageBox(windows.GetBoxOwner(), kStartAgainQuestion, res::kAppTitle,
                          MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
}

void CKavroDoc::OnStart(StepMode mode) {
    if (!MayStartAgain() || !Compile(false))
        return;
    // Compiling never closes the editor: it is still there.
    StartMachine(mode, mode == StepMode::RunToLine ? GetEditorView()->GetCaretLine() + 1 : -1);
    UpdateAllViews(nullptr);
}

void CKavroDoc::OnRestart() {
    if (!Compile(false))
        return;
    // Stopping first makes StartMachine see a stopped machine and count a new run, even when the
    // program was paused.
    machine.Stop();
    StartMachine(StepMode::Run, -1);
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
    windows.OpenWindow(*this, ProgramWindow::Code);
}

void CKavroDoc::OnStackWindow() {
    windows.OpenWindow(*this, ProgramWindow::Stack);
}

void CKavroDoc::OnVariablesWindow() {
    windows.OpenWindow(*this, ProgramWindow::Variables);
}

void CKavroDoc::OnCallsWindow() {
    windows.OpenWindow(*this, ProgramWindow::Calls);
}
