#include "CMainFrame.h"

#include <QLayout>
#include <QSettings>
#include <algorithm>
#include <optional>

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
#include "platform/WindowPlacement.h"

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
        program.ReportRunTimeError(*news.error, ShowProgramEditor(&program));
}

CKavroDoc* CMainFrame::GetActiveProgram() const {
    if (auto* program = dynamic_cast<CKavroDoc*>(GetActiveDocument()))
        return program;
    // Without the null test, no active window and no terminal would compare equal, and a program
    // would be reported although nothing is active.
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

namespace {
// The least a window moved out of another's way is given, for the area it is in.
QSize LeastClearSize(const QRect& area) {
    return {std::max(std::min(area.width(), 240), area.width() / 2),
            std::max(std::min(area.height(), 120), area.height() / 5)};
}

// A debugging window opened beside the text: at least readable, at most a column of the area.
QSize LeastDebuggingSize(const QRect& area) {
    return QSize(220, 140).boundedTo(area.size());
}
QSize WantedDebuggingSize(const QRect& area) {
    return {std::max(area.width() * 2 / 5, 300), std::max(area.height() / 3, 200)};
}
} // namespace

CMDIChildWnd* CMainFrame::GetEditorFrame(const CKavroDoc* doc) const {
    for (CMDIChildWnd* frame : GetVisibleFramesTopFirst())
        if (frame->GetActiveDocument() == doc &&
            dynamic_cast<CKavroView*>(frame->GetActiveView()) != nullptr)
            return frame;
    return nullptr;
}

QRect CMainFrame::GetLineInSight(CMDIChildWnd* editorFrame) const {
    const auto* editor = dynamic_cast<const CKavroView*>(editorFrame->GetActiveView());
    if (editor == nullptr)
        return {};
    const int lh = editor->GetLineHeight();
    const int number = editor->GetLineInSight();
    const QPoint scroll = editor->GetScrollPosition();
    const int top = number * lh - scroll.y();
    const QWidget* viewport = editor->viewport();
    // The line's text and the caret after it: a window beside them hides nothing of the line.
    const int length = int(editor->GetBuffer()
                               .GetLine(std::min(number, editor->GetBuffer().GetLineCount() - 1))
                               .size()) +
                       1;
    const int width =
        std::clamp(length * editor->GetCharWidth() - scroll.x(), 1, viewport->width());
    const QRect line(QPoint(0, std::clamp(top, 0, std::max(0, viewport->height() - lh))),
                     QSize(width, lh));
    return QRect(viewport->mapTo(editorFrame, line.topLeft()), line.size())
        .translated(editorFrame->pos())
        .intersected(editorFrame->geometry());
}

QRect CMainFrame::GetTextInSight(CMDIChildWnd* editorFrame) const {
    const auto* editor = dynamic_cast<const CKavroView*>(editorFrame->GetActiveView());
    if (editor == nullptr)
        return editorFrame->geometry();
    const QWidget* viewport = editor->viewport();
    const QPoint corner = viewport->mapTo(editorFrame, QPoint(0, 0)) + editorFrame->pos();
    // The text and a character's width after the longest line, where the caret goes.
    const QSize text = editor->GetTotalSize() + QSize(editor->GetCharWidth(), 0);
    const QPoint end = corner + QPoint(text.width(), text.height()) - editor->GetScrollPosition();
    return QRect(editorFrame->pos(), end).intersected(editorFrame->geometry());
}

void CMainFrame::MoveClearOf(CMDIChildWnd* window, CMDIChildWnd* editor) {
    if (PlaceClearOf(window, editor, LeastClearSize(GetClientArea())))
        if (auto* view = dynamic_cast<CKavroView*>(editor->GetActiveView()))
            view->ScrollLineIntoView(view->GetLineInSight());
}

void CMainFrame::ShowTerminalForOutput() {
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (terminal == nullptr)
        return;
    CMDIChildWnd* active = MDIGetActive();
    if (!terminal->isHidden() && !IsCovered(terminal))
        return;
    ShowWithoutActivating(terminal);
    if (active != nullptr && active != terminal) {
        KeepMaximizedInPlace();
        if (terminal->geometry().intersects(active->geometry()))
            MoveClearOf(terminal, active);
    }
    BringUp(terminal);
}

void CMainFrame::BringTerminalForInput() {
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (terminal == nullptr)
        return;
    ShowWithoutActivating(terminal);
    KeepMaximizedInPlace();
    if (CMDIChildWnd* editor = GetEditorFrame(GetServedProgram());
        editor != nullptr && terminal->geometry().intersects(GetLineInSight(editor)))
        MoveClearOf(terminal, editor);
    if (terminal != MDIGetActive())
        terminal->ActivateFrame();
    else
        terminal->raise(); // the active window is on top
    // A screen reader hears of the wait, also when the keys were in the terminal already.
    if (auto* view = dynamic_cast<CTerminalView*>(terminal->GetActiveView()))
        view->OnInputWaitChanged();
}

void CMainFrame::ShowProgramPaused(const CKavroDoc* doc) {
    CMDIChildWnd* editor = GetEditorFrame(doc);
    if (editor == nullptr)
        return;
    if (auto* view = dynamic_cast<CKavroView*>(editor->GetActiveView()))
        view->ShowLine(doc->GetPausedLine() - 1);
    if (!IsLineCovered(editor))
        return;
    CMDIChildWnd* active = MDIGetActive();
    if (active != nullptr && active != editor &&
        active->geometry().intersects(GetLineInSight(editor))) {
        // The active window keeps the keys and its place on top, off the line: the terminal
        // below the editor, any other window beside its text where there is room.
        KeepMaximizedInPlace();
        if (active == GetTerminalFrame())
            MoveClearOf(active, editor);
        else
            PlaceDebuggingWindow(active, *doc);
    }
    if (IsLineCovered(editor))
        BringUp(editor);
}

bool CMainFrame::IsLineCovered(CMDIChildWnd* editor) const {
    const QRect line = GetLineInSight(editor);
    const std::vector<CMDIChildWnd*> shown = GetVisibleFramesTopFirst();
    for (CMDIChildWnd* frame : shown) {
        if (frame == editor)
            return false;
        if (frame->geometry().intersects(line))
            return true;
    }
    return false;
}

void CMainFrame::PlaceDebuggingWindow(CMDIChildWnd* frame, const CKavroDoc& doc) {
    const QRect area = GetClientArea();
    std::vector<QRect> keep, others;
    KeepMaximizedInPlace();
    if (CMDIChildWnd* editor = GetEditorFrame(&doc))
        keep.push_back(GetTextInSight(editor));
    if (const CMDIChildWnd* terminal = GetTerminalFrame();
        terminal != nullptr && !terminal->isHidden())
        keep.push_back(terminal->geometry());
    // Beside the other debugging windows where there is room, else over them.
    for (CMDIChildWnd* other : GetVisibleFramesTopFirst())
        if (other != frame && other->GetActiveDocument() == &doc &&
            dynamic_cast<CKavroView*>(other->GetActiveView()) == nullptr)
            others.push_back(other->geometry());
    std::vector<QRect> all = keep;
    all.insert(all.end(), others.begin(), others.end());
    std::optional<QRect> place =
        placement::FreePlace(area, all, LeastDebuggingSize(area), WantedDebuggingSize(area));
    if (!place)
        place =
            placement::FreePlace(area, keep, LeastDebuggingSize(area), WantedDebuggingSize(area));
    if (place)
        frame->setGeometry(*place);
}

void CMainFrame::OnWindowDebugLayout() {
    CKavroDoc* program = GetActiveProgram();
    CMDIChildWnd* terminal = GetTerminalFrame();
    if (program == nullptr || terminal == nullptr)
        return;
    CMDIChildWnd* editor = GetEditorFrame(program);
    std::vector<CMDIChildWnd*> debugging;
    for (CMDIChildWnd* frame : GetChildFrames())
        if (!frame->isHidden() && frame->GetActiveDocument() == program && frame != editor &&
            dynamic_cast<CKavroView*>(frame->GetActiveView()) == nullptr)
            debugging.push_back(frame);
    KeepMaximizedInPlace();
    ShowWithoutActivating(terminal);
    const placement::CDebugLayout layout =
        placement::DebugLayout(GetClientArea(), int(debugging.size()));
    if (editor != nullptr)
        editor->setGeometry(layout.editor);
    terminal->setGeometry(editor != nullptr ? layout.terminal
                                            : layout.terminal.united(layout.editor));
    for (size_t i = 0; i < debugging.size(); ++i)
        debugging[i]->setGeometry(layout.debugging[i]);
    // Over the program's other windows, the active one on top.
    for (CMDIChildWnd* frame : debugging)
        frame->raise();
    terminal->raise();
    if (editor != nullptr) {
        editor->raise();
        if (QLayout* frameLayout = editor->layout())
            frameLayout->activate();
        if (auto* view = dynamic_cast<CKavroView*>(editor->GetActiveView()))
            view->ScrollLineIntoView(view->GetLineInSight());
    }
    if (CMDIChildWnd* active = MDIGetActive())
        active->raise();
}

void CMainFrame::OnUpdateWindowDebugLayout(CCmdUI& ui) const {
    ui.Enable(GetActiveProgram() != nullptr && GetTerminalFrame() != nullptr);
}

CKavroView* CMainFrame::ShowProgramEditor(const CKavroDoc* doc) {
    CMDIChildWnd* editor = GetEditorFrame(doc);
    if (editor == nullptr)
        return nullptr;
    // The program has ended on the error: its editor takes the keys, for the line to be mended.
    if (editor != MDIGetActive())
        editor->ActivateFrame();
    return dynamic_cast<CKavroView*>(editor->GetActiveView());
}

void CMainFrame::CreateStatusPanes() {
    checkPane = AddStatusPane("");
    ShowPane(checkPane, false);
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
    // The error the check of the text as it is typed found, while the program is not active.
    std::optional<CLiveError> found;
    if (const auto* program = dynamic_cast<const CKavroDoc*>(GetActiveDocument()))
        found = program->GetLiveError();
    SetPaneText(checkPane, found ? CKavroDoc::LiveErrorText(*found) : std::string());
    ShowPane(checkPane, found.has_value());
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
    // A terminal that does not exist is stored as not shown, so the value is rewritten at each
    // save and never left over from an earlier run.
    QSettings().setValue(kTerminalShownKey, terminal != nullptr && !terminal->isHidden());
}

bool CMainFrame::WasTerminalShown() {
    return QSettings().value(kTerminalShownKey, false).toBool();
}

void CMainFrame::OnTerminal() {
    // The cast also turns a missing terminal into null, so the command does nothing until the
    // terminal exists.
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
    {cmd::kWindowDebugLayout, &CMainFrame::OnWindowDebugLayout,
     &CMainFrame::OnUpdateWindowDebugLayout},
};

// The frame's own table is tried first, and the base class sees just the commands it did not
// handle; OnUpdateCommand keeps the same order, so a command's state comes from where it would be
// carried out.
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
