#include "CMainFrame.h"

#include <QSettings>

#include "CKavroApp.h"
#include "CTerminalFrame.h"
#include "CommandIds.h"
#include "Resources.h"
#include "ToolbarIcons.h"
#include "document/CDocument.h"
#include "editor/CKavroView.h"
#include "help/WinHelp.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CScrollView.h"
#include "platform/QtText.h"

namespace {
const QString kTerminalShownKey = QStringLiteral("Settings/TerminalShown");
} // namespace

CMainFrame::CMainFrame() : CMDIFrameWnd(res::kResources, res::kMainFrame) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(ToQt(res::kAppTitle));
    setWindowIcon(WindowIcon(res::kMainFrame));
    resize(900, 650);
}

bool CMainFrame::Create() {
    if (!CreateToolBar(ToolbarIcon))
        return false;
    if (!CreateStatusBar(res::kIdleMessage, res::kIndicators))
        return false;
    setDockNestingEnabled(true);
    return SetTimer(kPollTimer, 1) == kPollTimer;
}

void CMainFrame::OnTimer(int id) {
    (void)id; // every tick, whatever its id
    CKavroApp* app = CKavroApp::Get();
    if (app == nullptr)
        return;
    if (CDocTemplate* source = app->GetTemplate(CKavroApp::kSourceTemplate))
        for (CDocument* doc : source->GetDocuments())
            if (source->OwnsDocument(doc))
                doc->OnIdle();
}

CMDIChildWnd* CMainFrame::GetTerminalFrame() const {
    CKavroApp* app = CKavroApp::Get();
    CDocTemplate* terminalTemplate =
        app != nullptr ? app->GetTemplate(CKavroApp::kTerminalTemplate) : nullptr;
    if (terminalTemplate == nullptr)
        return nullptr;
    const auto docs = terminalTemplate->GetDocuments();
    if (docs.empty() || docs.front()->GetViews().empty())
        return nullptr;
    auto* view = dynamic_cast<CScrollView*>(docs.front()->GetViews().front());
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

const CCommandRow<CMainFrame> CMainFrame::kCommands[] = {
    {cmd::kTerminal, &CMainFrame::OnTerminal, &CMainFrame::OnUpdateTerminal},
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
