#include "CKavroApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "CAboutDlg.h"
#include "CCallsView.h"
#include "CCheckView.h"
#include "CChildFrame.h"
#include "CKavroDoc.h"
#include "CMainFrame.h"
#include "CRecoveryKeeper.h"
#include "CTaskDesk.h"
#include "CTaskView.h"
#include "CTerminalFrame.h"
#include "CTerminalView.h"
#include "CVMCodeView.h"
#include "CVMStackView.h"
#include "CVariablesView.h"
#include "DataFolders.h"
#include "Resources.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CQueuedCall.h"
#include "platform/CZoom.h"
#include "platform/QtText.h"
#include "platform/Theme.h"
#include "platform/ThemedIcon.h"

namespace {
// The kinds of window on a program document, each with its template: what its windows show after
// the document's title, and its view. The editor's comes first: it makes the documents, and its
// file type is the one the file commands use.
struct CProgramTemplateRow {
    ProgramWindow kind;
    const char* const& caption;
    CScrollView* (*makeView)();
};

template <typename View>
CScrollView* Make() {
    return new View;
}

constexpr const char* kNoCaption = "";
const CProgramTemplateRow kProgramTemplates[] = {
    {ProgramWindow::Editor, kNoCaption, Make<CKavroView>},
    {ProgramWindow::Code, res::kCodeViewCaption, Make<CVMCodeView>},
    {ProgramWindow::Stack, res::kStackViewCaption, Make<CVMStackView>},
    {ProgramWindow::Variables, res::kVariablesViewCaption, Make<CVariablesView>},
    {ProgramWindow::Calls, res::kCallsViewCaption, Make<CCallsView>},
};

// The kinds of window on a task document, each with its template: what its windows show after
// the task's title, their picture, and the view.
struct CTaskTemplateRow {
    TaskWindow kind;
    const char* const& caption;
    const char* icon;
    CScrollView* (*makeView)();
};

const CTaskTemplateRow kTaskTemplates[] = {
    {TaskWindow::Statement, res::kTaskViewCaption, res::kTaskIcon, Make<CTaskView>},
    {TaskWindow::Check, res::kCheckViewCaption, res::kCheckIcon, Make<CCheckView>},
};
} // namespace

CKavroApp::CKavroApp(QStringList files)
    : files(std::move(files)), pendingTerminal(std::make_unique<CTerminalDoc>()),
      terminal(pendingTerminal.get()), poll(CQueuedCall::Make([this] {
          if (CMainFrame* main = GetMainFrame())
              main->PollPrograms();
      })) {}

CKavroApp::~CKavroApp() {
    // Every program's machine goes before the terminal it prints into, and the workers with
    // them. An end as it should be: no text is left for recovery.
    CloseAllDocuments();
    recovery.reset();
    poll->Detach();
    delete GetMainWnd();
}

CMainFrame* CKavroApp::GetMainFrame() const {
    return static_cast<CMainFrame*>(GetMainWnd());
}

CDocTemplate* CKavroApp::GetTemplate(ProgramWindow kind) const {
    return programTemplates[size_t(kind)];
}

QWidget* CKavroApp::GetBoxOwner() const {
    return GetMainWnd();
}

CView* CKavroApp::GetActiveView() const {
    return GetMainWnd() != nullptr ? GetMainWnd()->GetActiveView() : nullptr;
}

void CKavroApp::OpenWindow(CKavroDoc& doc, ProgramWindow kind) {
    CDocTemplate* docTemplate = GetTemplate(kind);
    if (docTemplate == nullptr)
        return;
    CMDIChildWnd* frame = docTemplate->CreateNewFrame(&doc);
    if (frame == nullptr)
        return;
    if (kind != ProgramWindow::Editor)
        GetMainFrame()->PlaceDebuggingWindow(frame, doc);
    docTemplate->InitialUpdateFrame(frame, &doc);
}

void CKavroApp::RequestPoll() {
    poll->Request();
}

void CKavroApp::AddTemplates() {
    // Every program document is kept for recovery from the start.
    const auto program = [this] {
        auto doc = std::make_unique<CKavroDoc>(*terminal, *this);
        if (recovery != nullptr)
            doc->AddListener(recovery.get());
        return doc;
    };
    const QIcon programIcon = ThemedIcon(QString::fromLatin1(res::kProgramIcon));
    for (const CProgramTemplateRow& row : kProgramTemplates) {
        auto docTemplate = std::make_unique<CDocTemplate>(
            res::kProgram, res::kProgramDocString,
            CDocTemplate::Factories{program, [] { return new CChildFrame; }, row.makeView});
        docTemplate->SetIcon(programIcon);
        docTemplate->SetViewCaption(row.caption);
        programTemplates[size_t(row.kind)] = docTemplate.get();
        AddDocTemplate(std::move(docTemplate));
    }
    // A task's document is read before its first window is made: the template takes it so.
    desk = std::make_unique<CTaskDesk>(*this, *GetTemplate(ProgramWindow::Editor));
    for (const CTaskTemplateRow& row : kTaskTemplates) {
        auto docTemplate = std::make_unique<CDocTemplate>(
            res::kTask, res::kTaskDocString,
            CDocTemplate::Factories{[this] { return desk->TakeOpenedDoc(); },
                                    [] { return new CChildFrame; }, row.makeView});
        docTemplate->SetIcon(QIcon(QString::fromLatin1(row.icon)));
        docTemplate->SetViewCaption(row.caption);
        desk->SetTemplate(row.kind, *docTemplate);
        AddDocTemplate(std::move(docTemplate));
    }
    // The terminal's frame sends the program commands on to the program the terminal serves.
    const auto servedProgram = [this]() -> CCmdTarget* {
        return GetMainFrame() != nullptr ? GetMainFrame()->GetServedProgram() : nullptr;
    };
    auto docTemplate = std::make_unique<CDocTemplate>(
        res::kTerminal, res::kTerminalDocString,
        CDocTemplate::Factories{
            [this]() -> std::unique_ptr<CDocument> { return std::move(pendingTerminal); },
            [servedProgram] { return new CTerminalFrame(servedProgram); },
            [] { return new CTerminalView; }});
    docTemplate->SetIcon(ThemedIcon(QString::fromLatin1(res::kTerminalIcon)));
    terminalTemplate = docTemplate.get();
    AddDocTemplate(std::move(docTemplate));
}

bool CKavroApp::InitInstance() {
    LoadQtTranslation(res::kQtTranslation, res::kQtWords);
    SetLocale(res::kLocale);
    // The settings, and in them the recent files.
    SetRegistryKey({res::kSettingsOrganisation, res::kSettingsApplication},
                   {res::kEarlierSettingsOrganisation, res::kEarlierSettingsApplication});
    SetAppTitle(res::kAppTitle);
    LoadStdProfileSettings(res::kRecentFiles);
    // The look a user or a classroom's defaults chose, before the first window.
    CZoom::Load();
    UseThemeFromSettings();

    AddTemplates();
    recovery = std::make_unique<CRecoveryKeeper>(*GetTemplate(ProgramWindow::Editor));

    // The main window.
    auto* mainFrame = new CMainFrame(*this, *GetTemplate(ProgramWindow::Editor), *terminal);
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
    // The keys come here at start, also where no window manager hands them over.
    mainFrame->activateWindow();

    // The terminal, hidden until asked for, unless it showed at the end of the last run.
    CDocument* terminalDoc = terminalTemplate->OpenDocumentFile(nullptr, false);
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
    const std::vector<CDocument*> before = GetTemplate(ProgramWindow::Editor)->GetDocuments();
    CDocument* fresh = files.isEmpty() && before.size() == 1 ? before.front() : nullptr;
    if (recovery->OfferLeftTexts(GetMainWnd()) > 0 && fresh != nullptr && IsDocumentAlive(fresh) &&
        !fresh->IsModified() && fresh->GetPathName().empty())
        CloseDocument(fresh);
}

// Activating the terminal's frame brings it into sight but takes the activity, so the active
// window is noted first and activated again after. If none was active, the terminal stays so.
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
    return OnCommandFrom(kCommands, *this, id) || (desk != nullptr && desk->OnCommand(id)) ||
           CWinApp::OnCommand(id);
}

bool CKavroApp::OnUpdateCommand(CCmdUI& ui) {
    if (ui.id >= cmd::kExample1 && ui.id < cmd::kExample1 + cmd::kExampleCount)
        return true;
    return OnUpdateCommandFrom(kCommands, *this, ui) ||
           (desk != nullptr && desk->OnUpdateCommand(ui)) || CWinApp::OnUpdateCommand(ui);
}

std::vector<std::string> CKavroApp::ExampleFiles() {
    for (const QString& folder : DataFolderCandidates(QStringLiteral("examples"))) {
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
    if (firstId == cmd::kCourse1 && desk != nullptr)
        return desk->CourseTitles();
    if (firstId != cmd::kExample1)
        return CWinApp::GetMenuList(firstId);
    std::vector<std::string> entries;
    for (const std::string& file : ExampleFiles())
        entries.push_back(FromQt(QFileInfo(PathToQt(file)).fileName()));
    return entries;
}

void CKavroApp::OpenExample(size_t index) {
    const std::vector<std::string> files = ExampleFiles();
    CDocTemplate* source = GetTemplate(ProgramWindow::Editor);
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
