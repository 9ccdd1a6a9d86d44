#include "CMainFrame.h"

#include <QSettings>

#include "CKavroDoc.h"
#include "CTerminalFrame.h"
#include "CTerminalView.h"
#include "Resources.h"
#include "document/CDocument.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "help/WinHelp.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CScrollView.h"
#include "platform/QtText.h"

namespace {
const QString kTerminalShownKey = QStringLiteral("Settings/TerminalShown");
} // namespace

CMainFrame::CMainFrame(CWinApp& app, CDocTemplate& programs, CTerminalDoc& terminal)
    : CMDIFrameWnd(app, res::kResources, res::kMainFrame), programs(programs), terminal(terminal) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(ToQt(res::kAppTitle));
    setWindowIcon(QIcon(QString::fromLatin1(res::kMainFrameIcon)));
    resize(900, 650);
}

CMainFrame::~CMainFrame() {
    SetLastProgram(nullptr);
}

bool CMainFrame::Create() {
    if (!CreateToolBar() || !CreateStatusBar(res::kIdleMessage))
        return false;
    CreateStatusPanes();
    setDockNestingEnabled(true);
    return true;
}

void CMainFrame::OnIdleUpdate() {
    CMDIFrameWnd::OnIdleUpdate();
    UpdateStatusPanes();
}

// --- the programs ----------------------------------------------------------------------------

void CMainFrame::PollPrograms() {
    for (CDocument* doc : programs.GetDocuments()) {
        // A report's box lets events in: a program may have gone meanwhile.
        if (!programs.OwnsDocument(doc))
            continue;
        if (auto* program = dynamic_cast<CKavroDoc*>(doc))
            ShowNews(*program, program->Poll());
    }
}

void CMainFrame::ShowNews(CKavroDoc& program, const CProgramNews& news) {
    // A program that writes needs the terminal in sight, one that waits for a line its keys.
    if (news.beganWaiting)
        BringTerminalForInput();
    else if (news.wrote)
        ShowTerminalForOutput();
    if (news.paused)
        ShowProgramPaused(&program);
    if (news.error)
        program.ReportRunTimeError(*news.error);
}

CKavroDoc* CMainFrame::GetActiveProgram() const {
    if (auto* program = dynamic_cast<CKavroDoc*>(GetActiveDocument()))
        return program;
    const CMDIChildWnd* active = MDIGetActive();
    return active != nullptr && active == GetTerminalFrame() ? GetServedProgram() : nullptr;
}

CKavroDoc* CMainFrame::GetServedProgram() const {
    CKavroDoc* waiting = nullptr;
    uint64_t longest = 0;
    for (CDocument* doc : programs.GetDocuments()) {
        auto* program = dynamic_cast<CKavroDoc*>(doc);
        // A stopped program's worker may still be on its way out of the wait.
        if (program == nullptr || program->GetStatus() != CKavroDoc::ProgramStatus::WaitingForInput)
            continue;
        const uint64_t order = program->GetTerminalPort().GetWaitOrder();
        if (order != 0 && (waiting == nullptr || order < longest)) {
            waiting = program;
            longest = order;
        }
    }
    return waiting != nullptr ? waiting : lastProgram;
}

void CMainFrame::OnDocumentClosing(CDocument& doc) {
    if (lastProgram != nullptr && static_cast<CDocument*>(lastProgram) == &doc)
        lastProgram = nullptr; // it no longer listens to the document, which goes
}

void CMainFrame::SetLastProgram(CKavroDoc* program) {
    if (program == lastProgram)
        return;
    if (lastProgram != nullptr)
        lastProgram->RemoveListener(this);
    lastProgram = program;
    if (lastProgram != nullptr)
        lastProgram->AddListener(this);
}

void CMainFrame::OnChildActivated(CMDIChildWnd* frame) {
    CMDIFrameWnd::OnChildActivated(frame);
    if (auto* program = dynamic_cast<CKavroDoc*>(GetActiveDocument()))
        SetLastProgram(program);
}

void CMainFrame::ShowTerminalForOutput() {
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (terminal == nullptr || !terminal->isHidden())
        return;
    CMDIChildWnd* active = MDIGetActive();
    terminal->ActivateFrame();
    if (active == nullptr)
        return;
    // The keys go back where they were; the terminal stays on top to be read.
    active->ActivateFrame();
    terminal->raise();
}

void CMainFrame::BringTerminalForInput() {
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (terminal == nullptr)
        return;
    if (terminal != MDIGetActive())
        terminal->ActivateFrame();
    // A screen reader hears of the wait, also when the keys were in the terminal already.
    if (auto* view = dynamic_cast<CTerminalView*>(terminal->GetActiveView()))
        view->OnInputWaitChanged();
}

void CMainFrame::ShowProgramPaused(const CKavroDoc* doc) {
    const std::vector<CMDIChildWnd*> shown = GetVisibleFramesTopFirst();
    for (CMDIChildWnd* frame : shown)
        if (frame->GetActiveDocument() == doc &&
            dynamic_cast<CKavroView*>(frame->GetActiveView()) != nullptr) {
            if (frame != shown.front())
                frame->raise();
            return;
        }
}

void CMainFrame::CreateStatusPanes() {
    programPane = AddStatusPane(res::kProgramStatusWidest);
    caretPane = AddStatusPane(res::kCaretPositionWidest);
    encodingPane = AddStatusPane(SourceEncodingName(SourceEncoding::Windows1251)); // the longer
}

void CMainFrame::UpdateStatusPanes() {
    std::string state;
    if (const CKavroDoc* program = GetActiveProgram()) {
        const auto status = program->GetStatus();
        state = res::kProgramStatusTexts[size_t(status)];
        if (status == CKavroDoc::ProgramStatus::Paused)
            state += std::to_string(program->GetPausedLine());
    }
    SetPaneText(programPane, state);
    std::string caret;
    if (const auto* editor = dynamic_cast<const CKavroView*>(GetActiveView())) {
        const TextPos at = editor->GetCaret();
        caret = res::kCaretLineText + std::to_string(at.line + 1) + res::kCaretColumnText +
                std::to_string(at.column + 1);
    }
    SetPaneText(caretPane, caret);
    const auto* program = dynamic_cast<const CKavroDoc*>(GetActiveDocument());
    SetPaneText(encodingPane, program != nullptr && program->HasText()
                                  ? SourceEncodingName(program->GetSourceFormat().encoding)
                                  : "");
}

CMDIChildWnd* CMainFrame::GetTerminalFrame() const {
    if (terminal.GetViews().empty())
        return nullptr;
    auto* view = dynamic_cast<CScrollView*>(terminal.GetViews().front());
    return view != nullptr ? view->GetParentFrame() : nullptr;
}

void CMainFrame::SaveWindowPlacement() const {
    CMDIFrameWnd::SaveWindowPlacement();
    const CMDIChildWnd* terminal = GetTerminalFrame();
    QSettings().setValue(kTerminalShownKey, terminal != nullptr && !terminal->isHidden());
}

bool CMainFrame::WasTerminalShown() {
    return QSettings().value(kTerminalShownKey, false).toBool();
}

void CMainFrame::OnTerminal() {
    auto* frame = dynamic_cast<CTerminalFrame*>(GetTerminalFrame());
    if (frame == nullptr)
        return;
    if (!frame->isHidden()) {
        frame->HideAndActivateBelow(*this);
    } else {
        frame->ActivateFrame();
    }
}

void CMainFrame::OnHelpTopics() {
    WinHelp(this, CKavroView::kHelpFile, HelpCommand::Finder);
}

void CMainFrame::OnNextPane() {
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (terminal == nullptr)
        return;
    if (MDIGetActive() != terminal) {
        terminal->ActivateFrame();
        return;
    }
    // Back to the editor of the program the terminal serves, else to the window below.
    if (const CKavroDoc* program = GetServedProgram())
        if (CKavroView* editor = program->GetEditorView())
            if (CMDIChildWnd* frame = editor->GetParentFrame()) {
                frame->ActivateFrame();
                return;
            }
    if (CMDIChildWnd* below = GetNextWindowBelow(terminal))
        below->ActivateFrame();
}

void CMainFrame::OnUpdateNextPane(CCmdUI& ui) const {
    ui.Enable(GetTerminalFrame() != nullptr);
}

const CCommandRow<CMainFrame> CMainFrame::kCommands[] = {
    {cmd::kTerminal, &CMainFrame::OnTerminal, &CMainFrame::OnUpdateTerminal},
    {cmd::kNextPane, &CMainFrame::OnNextPane, &CMainFrame::OnUpdateNextPane},
    {cmd::kPrevPane, &CMainFrame::OnNextPane, &CMainFrame::OnUpdateNextPane},
    {cmd::kHelpTopics, &CMainFrame::OnHelpTopics, nullptr},
};

bool CMainFrame::OnCommand(int id) {
    return OnCommandFrom(kCommands, *this, id) || CMDIFrameWnd::OnCommand(id);
}

bool CMainFrame::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kCommands, *this, ui) || CMDIFrameWnd::OnUpdateCommand(ui);
}

void CMainFrame::OnUpdateTerminal(CCmdUI& ui) const {
    const CMDIChildWnd* frame = GetTerminalFrame();
    ui.SetCheck(frame != nullptr && !frame->isHidden());
}
