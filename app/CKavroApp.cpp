#include "CKavroApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "CAboutDlg.h"
#include "CCallsView.h"
#include "CChildFrame.h"
#include "CKavroDoc.h"
#include "CMainFrame.h"
#include "CRecoveryKeeper.h"
#include "CTerminalFrame.h"
#include "CTerminalView.h"
#include "CVMCodeView.h"
#include "CVMStackView.h"
#include "CVariablesView.h"
#include "Resources.h"
#include "ToolbarIcons.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/QtText.h"

CKavroApp::CKavroApp(QStringList files)
    : files(std::move(files)), pendingTerminal(std::make_unique<CTerminalDoc>()),
      terminal(pendingTerminal.get()) {}

CKavroApp::~CKavroApp() {
    // Every program's machine goes before the terminal it prints into. An end as it should be:
    // no text is left for recovery.
    CloseAllDocuments();
    recovery.reset();
    delete GetMainWnd();
}

CKavroApp* CKavroApp::Get() {
    return static_cast<CKavroApp*>(CWinApp::Get());
}

CMainFrame* CKavroApp::GetMainFrame() const {
    return static_cast<CMainFrame*>(GetMainWnd());
}

CDocTemplate* CKavroApp::GetTemplate(size_t index) const {
    return index < GetTemplates().size() ? GetTemplates()[index].get() : nullptr;
}

bool CKavroApp::InitInstance() {
    LoadQtTranslation(res::kQtTranslation);
    // The settings, and in them the recent files.
    SetRegistryKey(res::kSettingsKey);
    SetAppTitle(res::kAppTitle);
    LoadStdProfileSettings(CRecentFileList::kMenuEntries);

    // The templates.
    const auto program = [this] { return std::make_unique<CKavroDoc>(*terminal); };
    const auto childFrame = [] { return new CChildFrame; };
    const QIcon programIcon = WindowIcon(res::kProgram);
    const auto addProgramTemplate = [&](std::function<CScrollView*()> view, const char* caption) {
        auto docTemplate = std::make_unique<CDocTemplate>(
            res::kProgram, res::kProgramDocString,
            CDocTemplate::Factories{program, childFrame, std::move(view)});
        docTemplate->SetIcon(programIcon);
        docTemplate->SetViewCaption(caption);
        AddDocTemplate(std::move(docTemplate));
    };
    addProgramTemplate([] { return new CKavroView; }, "");
    addProgramTemplate([] { return new CVMCodeView; }, res::kCodeViewCaption);
    addProgramTemplate([] { return new CVMStackView; }, res::kStackViewCaption);
    auto terminalTemplate = std::make_unique<CDocTemplate>(
        res::kTerminal, res::kTerminalDocString,
        CDocTemplate::Factories{
            [this]() -> std::unique_ptr<CDocument> { return std::move(pendingTerminal); },
            [] { return new CTerminalFrame; }, [] { return new CTerminalView; }});
    terminalTemplate->SetIcon(WindowIcon(res::kTerminal));
    AddDocTemplate(std::move(terminalTemplate));
    addProgramTemplate([] { return new CVariablesView; }, res::kVariablesViewCaption);
    addProgramTemplate([] { return new CCallsView; }, res::kCallsViewCaption);

    // The main window.
    auto* mainFrame = new CMainFrame;
    if (!mainFrame->Create()) {
        delete mainFrame;
        return false;
    }
    SetMainWnd(mainFrame);
    // Where the window was at the end of the last run, before its windows are placed in it.
    mainFrame->RestoreWindowPlacement();

    // The command line: files to open, or a new program.
    if (!ProcessShellCommand(files))
        return false;
    mainFrame->show();

    // The terminal, hidden until asked for, unless it showed at the end of the last run.
    CDocument* terminalDoc = GetTemplate(kTerminalTemplate)->OpenDocumentFile(nullptr, false);
    if (terminalDoc == nullptr)
        return false;
    terminalDoc->SetTitle(res::kTerminalTitle);
    UpdateFrameTitles(terminalDoc);
    if (CMainFrame::WasTerminalShown())
        ShowTerminalBehind();
    OfferRecoveredTexts();
    return true;
}

void CKavroApp::OfferRecoveredTexts() {
    CDocTemplate* programs = GetTemplate(kSourceTemplate);
    recovery = std::make_unique<CRecoveryKeeper>(*programs);
    const std::vector<CDocument*> before = programs->GetDocuments();
    CDocument* fresh = files.isEmpty() && before.size() == 1 ? before.front() : nullptr;
    if (recovery->OfferLeftTexts(GetMainWnd()) > 0 && fresh != nullptr && IsDocumentAlive(fresh) &&
        !fresh->IsModified() && fresh->GetPathName().empty())
        CloseDocument(fresh);
}

void CKavroApp::ShowTerminalBehind() {
    CMainFrame* main = GetMainFrame();
    CMDIChildWnd* active = main->MDIGetActive();
    if (CMDIChildWnd* terminal = main->GetTerminalFrame())
        terminal->ActivateFrame();
    if (active != nullptr)
        active->ActivateFrame();
}

const CCommandRow<CKavroApp> CKavroApp::kCommands[] = {
    {cmd::kClearTerminal, &CKavroApp::OnClearTerminal, nullptr},
};

bool CKavroApp::OnCommand(int id) {
    if (id >= cmd::kExample1 && id < cmd::kExample1 + cmd::kExampleCount) {
        OpenExample(size_t(id - cmd::kExample1));
        return true;
    }
    return OnCommandFrom(kCommands, *this, id) || CWinApp::OnCommand(id);
}

bool CKavroApp::OnUpdateCommand(CCmdUI& ui) {
    if (ui.id >= cmd::kExample1 && ui.id < cmd::kExample1 + cmd::kExampleCount)
        return true;
    return OnUpdateCommandFrom(kCommands, *this, ui) || CWinApp::OnUpdateCommand(ui);
}

std::vector<std::string> CKavroApp::ExampleFiles() {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& folder :
         {here + QStringLiteral("/examples"), here + QStringLiteral("/../share/kavro/examples")}) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QStringLiteral("*.kvr")}, QDir::Files | QDir::Readable, QDir::Name);
        if (names.isEmpty())
            continue;
        std::vector<std::string> files;
        for (const QString& name : names.mid(0, cmd::kExampleCount))
            files.push_back(PathFromQt(dir.absoluteFilePath(name)));
        return files;
    }
    return {};
}

std::vector<std::string> CKavroApp::GetMenuList(int firstId) const {
    if (firstId != cmd::kExample1)
        return CWinApp::GetMenuList(firstId);
    std::vector<std::string> entries;
    for (const std::string& file : ExampleFiles())
        entries.push_back(FromQt(QFileInfo(PathToQt(file)).fileName()));
    return entries;
}

void CKavroApp::OpenExample(size_t index) {
    const std::vector<std::string> files = ExampleFiles();
    CDocTemplate* source = GetTemplate(kSourceTemplate);
    if (index < files.size() && source != nullptr)
        source->OpenCopyOf(files[index]);
}

void CKavroApp::OnClearTerminal() {
    terminal->OnClearTerminal();
}

void CKavroApp::OnAppAbout() {
    CAboutDlg dialog(GetMainWnd());
    dialog.exec();
}
