#include "CTaskDesk.h"

#include <QDir>
#include <QFileInfo>

#include "CKavroDoc.h"
#include "CMainFrame.h"
#include "DataFolders.h"
#include "document/CCourse.h"
#include "document/CommandIds.h"
#include "document/EPackage.h"
#include "editor/CKavroView.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CQueuedCall.h"
#include "platform/CWinApp.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"

namespace {
const char* const kOpenTaskTitle = "Открыть задание"_cp;
const char* const kTaskFilter =
    "Задания и курсы (problem.yaml course.yaml *.zip);;Архивы заданий (*.zip)"_cp;
const char* const kCannotOpenTask = "Не удалось открыть задание.\n"_cp;

// A window that may be given a place: shown, and neither maximized nor minimized.
bool Movable(const CMDIChildWnd* frame) {
    return frame != nullptr && !frame->isHidden() && !frame->isMaximized() && !frame->isMinimized();
}

// What the status bar says of a check.
std::string CheckStatus(const CShownCheck& check) {
    const CCheckReport& report = check.report;
    const std::string passed = std::to_string(report.Passed());
    const std::string total = std::to_string(report.tests.size());
    if (check.running)
        return "Идёт проверка: проверено "_cp + std::to_string(check.heard) + " из "_cp + total +
               ", пройдено "_cp + passed;
    const char* before = !report.compiled ? "Ошибка компиляции. "_cp
                         : report.stopped ? "Проверка остановлена. "_cp
                                          : "";
    return before + ("Пройдено "_cp + passed + " из "_cp + total);
}
} // namespace

CTaskDesk::CTaskDesk(CWinApp& app, CDocTemplate& programs)
    : app(app), programs(programs), news(CQueuedCall::Make([this] { TakeCheckNews(); })) {}

CTaskDesk::~CTaskDesk() {
    news->Detach();
}

CMainFrame* CTaskDesk::Main() const {
    return dynamic_cast<CMainFrame*>(app.GetMainWnd());
}

void CTaskDesk::SetTemplate(TaskWindow kind, CDocTemplate& docTemplate) {
    templates[std::size_t(kind)] = &docTemplate;
}

std::unique_ptr<CDocument> CTaskDesk::TakeOpenedDoc() {
    return std::move(opened);
}

std::vector<CTaskDoc*> CTaskDesk::GetTaskDocs() const {
    std::vector<CTaskDoc*> docs;
    if (const CDocTemplate* statement = GetTemplate(TaskWindow::Statement))
        for (CDocument* doc : statement->GetDocuments())
            if (auto* task = dynamic_cast<CTaskDoc*>(doc))
                docs.push_back(task);
    return docs;
}

// --- opening ---------------------------------------------------------------------------------

CTaskDoc* CTaskDesk::OpenTask(const std::string& path) {
    const std::string location = CTaskDoc::LocationOf(path);
    for (CTaskDoc* doc : GetTaskDocs())
        if (doc->GetLocation() == location) {
            ShowWindow(*doc, TaskWindow::Statement, true);
            return doc;
        }
    auto doc = std::make_unique<CTaskDoc>(*this);
    try {
        doc->Read(path);
    } catch (const EPackage& refused) {
        ShowMessageBox(app.GetMainWnd(), kCannotOpenTask + refused.Text(), "", MsgIcon::Warning);
        return nullptr;
    }
    CDocTemplate* statement = GetTemplate(TaskWindow::Statement);
    if (statement == nullptr)
        return nullptr;
    opened = std::move(doc);
    auto* made = dynamic_cast<CTaskDoc*>(statement->OpenDocumentFile(nullptr));
    opened.reset();
    if (made == nullptr)
        return nullptr;
    if (!workbook.IsOpen())
        TellWorkbookTrouble(workbook.GetError());
    OpenProgramFor(*made, made->GetChosen());
    PlaceBeside(*made);
    return made;
}

CMDIChildWnd* CTaskDesk::FrameOf(CTaskDoc& doc, TaskWindow kind) const {
    for (CMDIChildWnd* frame : app.GetFrames(&doc))
        if (frame->GetTemplate() == GetTemplate(kind))
            return frame;
    return nullptr;
}

void CTaskDesk::PlaceBeside(CTaskDoc& doc) {
    CMDIChildWnd* statement = FrameOf(doc, TaskWindow::Statement);
    const CKavroDoc* program =
        doc.GetChosen() < doc.GetTasks().size() ? doc.GetTasks()[doc.GetChosen()].program : nullptr;
    CKavroView* editor = program != nullptr ? program->GetEditorView() : nullptr;
    CMDIChildWnd* programFrame = editor != nullptr ? editor->GetParentFrame() : nullptr;
    if (!Movable(statement) || !Movable(programFrame) || Main() == nullptr)
        return;
    const QRect area = Main()->GetClientArea();
    const int left = area.width() * 9 / 20;
    statement->setGeometry(QRect(area.topLeft(), QSize(left, area.height())));
    programFrame->setGeometry(
        QRect(area.left() + left, area.top(), area.width() - left, area.height()));
}

void CTaskDesk::PlaceCheckBelow(CTaskDoc& doc, CMDIChildWnd& check) {
    CMDIChildWnd* statement = FrameOf(doc, TaskWindow::Statement);
    if (!Movable(statement) || !Movable(&check))
        return;
    const QRect column = statement->geometry();
    const int upper = column.height() / 2;
    statement->setGeometry(QRect(column.topLeft(), QSize(column.width(), upper)));
    check.setGeometry(
        QRect(column.left(), column.top() + upper, column.width(), column.height() - upper));
}

std::vector<std::string> CTaskDesk::CourseFolders() {
    for (const QString& folder : DataFolderCandidates(QStringLiteral("courses"))) {
        const QDir dir(folder);
        std::vector<std::string> courses;
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::string path = PathFromQt(dir.absoluteFilePath(name));
            if (IsCourseFolder(path) && courses.size() < std::size_t(cmd::kCourseCount))
                courses.push_back(path);
        }
        if (!courses.empty())
            return courses;
    }
    return {};
}

std::vector<std::string> CTaskDesk::CourseTitles() const {
    std::vector<std::string> titles;
    for (const std::string& folder : CourseFolders()) {
        try {
            titles.push_back(cp1251::FromUtf8Marked(ReadCourse(folder).name));
        } catch (const EPackage&) {
            titles.push_back(FromQt(QFileInfo(PathToQt(folder)).fileName()));
        }
    }
    return titles;
}

// --- the programs ----------------------------------------------------------------------------

CTaskDoc* CTaskDesk::TaskOfProgram(const CKavroDoc* program, std::size_t* index) const {
    for (CTaskDoc* doc : GetTaskDocs())
        if (const auto task = doc->TaskOf(program)) {
            if (index != nullptr)
                *index = *task;
            return doc;
        }
    return nullptr;
}

CKavroDoc* CTaskDesk::UntouchedProgram() const {
    const auto untouched = [this](CDocument* doc) -> CKavroDoc* {
        auto* program = dynamic_cast<CKavroDoc*>(doc);
        if (program == nullptr || !program->HasText() || program->IsModified() ||
            !program->GetPathName().empty() || TaskOfProgram(program) != nullptr ||
            program->GetMachine().GetState() != VMState::Stopped)
            return nullptr;
        const CLineBuffer& text = program->GetSharedText()->GetBuffer();
        return text.GetLineCount() == 1 && text.GetLine(0).empty() ? program : nullptr;
    };
    if (CKavroDoc* active = untouched(Main() != nullptr ? Main()->GetActiveDocument() : nullptr))
        return active;
    for (CDocument* doc : programs.GetDocuments())
        if (CKavroDoc* program = untouched(doc))
            return program;
    return nullptr;
}

void CTaskDesk::Link(CTaskDoc& doc, std::size_t task, CKavroDoc& program) {
    for (CTaskDoc* other : GetTaskDocs())
        if (other != &doc)
            other->UnlinkProgram(program);
    doc.LinkProgram(task, program);
}

void CTaskDesk::ShowEditor(CKavroDoc& program) {
    if (CKavroView* editor = program.GetEditorView())
        if (CMDIChildWnd* frame = editor->GetParentFrame())
            frame->ActivateFrame();
}

void CTaskDesk::OpenProgramFor(CTaskDoc& doc, std::size_t task) {
    if (task >= doc.GetTasks().size() || !doc.GetTasks()[task].Usable())
        return;
    if (CKavroDoc* open = doc.GetTasks()[task].program) {
        ShowEditor(*open);
        return;
    }
    CKavroDoc* program = UntouchedProgram();
    if (program == nullptr)
        program = dynamic_cast<CKavroDoc*>(programs.OpenDocumentFile(nullptr));
    if (program == nullptr)
        return;
    if (const auto record = workbook.Find(doc.GetTasks()[task].key);
        record && !record->program.empty())
        program->ReadText(record->program);
    program->SetTitle(doc.ProgramTitleOf(task));
    app.UpdateFrameTitles(program);
    Link(doc, task, *program);
    ShowEditor(*program);
}

// --- windows ---------------------------------------------------------------------------------

CTaskDoc* CTaskDesk::TaskWithWindowOnTop() const {
    for (CMDIChildWnd* frame :
         Main() != nullptr ? Main()->GetVisibleFramesTopFirst() : std::vector<CMDIChildWnd*>{})
        if (auto* doc = dynamic_cast<CTaskDoc*>(frame->GetActiveDocument()))
            return doc;
    const std::vector<CTaskDoc*> docs = GetTaskDocs();
    return docs.empty() ? nullptr : docs.back();
}

CTaskDoc* CTaskDesk::GetCurrentTask() const {
    CMainFrame* main = Main();
    if (main == nullptr)
        return nullptr;
    if (auto* doc = dynamic_cast<CTaskDoc*>(main->GetActiveDocument()))
        return doc;
    if (CTaskDoc* doc = TaskOfProgram(main->GetActiveProgram()))
        return doc;
    return TaskWithWindowOnTop();
}

void CTaskDesk::ShowWindow(CTaskDoc& doc, TaskWindow kind, bool takeKeys) {
    CDocTemplate* docTemplate = GetTemplate(kind);
    CMainFrame* main = Main();
    if (docTemplate == nullptr || main == nullptr)
        return;
    CMDIChildWnd* frame = FrameOf(doc, kind);
    CMDIChildWnd* active = main->MDIGetActive();
    if (frame != nullptr) {
        frame->ActivateFrame();
    } else {
        frame = docTemplate->CreateNewFrame(&doc);
        if (frame == nullptr)
            return;
        docTemplate->InitialUpdateFrame(frame, &doc);
        if (kind == TaskWindow::Check)
            PlaceCheckBelow(doc, *frame);
    }
    if (!takeKeys && active != nullptr && active != frame) {
        // The keys go back where they were; the window stays on top to be read.
        active->ActivateFrame();
        frame->raise();
    }
}

// --- the check -------------------------------------------------------------------------------

std::optional<CTaskDesk::CCheckTarget> CTaskDesk::FindCheckTarget() const {
    CMainFrame* main = Main();
    if (main == nullptr)
        return std::nullopt;
    if (auto* doc = dynamic_cast<CTaskDoc*>(main->GetActiveDocument())) {
        const std::size_t chosen = doc->GetChosen();
        if (chosen >= doc->GetTasks().size() || doc->GetTasks()[chosen].program == nullptr)
            return std::nullopt;
        return CCheckTarget{doc->GetTasks()[chosen].program, doc, chosen};
    }
    CKavroDoc* program = main->GetActiveProgram();
    if (program == nullptr)
        return std::nullopt;
    std::size_t index = 0;
    if (CTaskDoc* doc = TaskOfProgram(program, &index))
        return CCheckTarget{program, doc, index};
    CTaskDoc* doc = TaskWithWindowOnTop();
    if (doc == nullptr || doc->GetTasks().empty())
        return std::nullopt;
    return CCheckTarget{program, doc, doc->GetChosen()};
}

bool CTaskDesk::CanCheck(const CCheckTarget& target) const {
    return target.program->HasText() && !target.task->IsChecking() &&
           target.index < target.task->GetTasks().size() &&
           target.task->GetTasks()[target.index].Usable();
}

void CTaskDesk::OnCheck() {
    const std::optional<CCheckTarget> target = FindCheckTarget();
    if (!target || !CanCheck(*target))
        return;
    Link(*target->task, target->index, *target->program);
    target->task->StartCheck(target->index, *target->program);
    if (const CShownCheck* check = target->task->GetCheck())
        SetStatus(CheckStatus(*check));
    ShowWindow(*target->task, TaskWindow::Check, false);
}

void CTaskDesk::OnStopCheck() {
    if (CTaskDoc* doc = GetCurrentTask())
        doc->StopCheck();
}

void CTaskDesk::RequestCheckNews() {
    news->Request();
}

void CTaskDesk::TakeCheckNews() {
    for (CTaskDoc* doc : GetTaskDocs()) {
        const CCheckNews found = doc->TakeCheckNews();
        if (found.heard || found.finished)
            ShowCheckNews(*doc, found);
    }
}

void CTaskDesk::ShowCheckNews(CTaskDoc& doc, const CCheckNews& found) {
    const CShownCheck* check = doc.GetCheck();
    if (check == nullptr)
        return;
    SetStatus(CheckStatus(*check));
    if (!found.finished)
        return;
    const CCheckReport& report = check->report;
    // As for a compile: the caret at the error.
    if (!report.compiled && doc.GetCheckedProgram() != nullptr)
        if (CKavroView* editor = doc.GetCheckedProgram()->GetEditorView())
            editor->MoveCaret(report.compileLine - 1, report.compileColumn - 1, false);
    if (found.workbookError)
        TellWorkbookTrouble(*found.workbookError);
}

void CTaskDesk::SetStatus(const std::string& text) {
    if (CMainFrame* main = Main())
        main->SetStatusMessage(text);
}

void CTaskDesk::TellWorkbookTrouble(const std::string& reason) {
    if (workbookTroubleTold)
        return;
    workbookTroubleTold = true;
    ShowMessageBox(app.GetMainWnd(),
                   "Рабочая тетрадь "_cp + FromQt(PathToQt(CWorkbook::DefaultFolder())) +
                       " недоступна: "_cp + reason +
                       "\nПрограммы заданий и результаты проверок сохраняться не будут."_cp,
                   "", MsgIcon::Warning);
}

// --- commands --------------------------------------------------------------------------------

const CCommandRow<CTaskDesk> CTaskDesk::kCommands[] = {
    {cmd::kOpenTask, &CTaskDesk::OnOpenTask, nullptr},
    {cmd::kCheck, &CTaskDesk::OnCheck, &CTaskDesk::OnUpdateCheck},
    {cmd::kStopCheck, &CTaskDesk::OnStopCheck, &CTaskDesk::OnUpdateStopCheck},
    {cmd::kTaskWindow, &CTaskDesk::OnTaskWindow, &CTaskDesk::OnUpdateHasTask},
    {cmd::kCheckWindow, &CTaskDesk::OnCheckWindow, &CTaskDesk::OnUpdateHasTask},
};

bool CTaskDesk::OnCommand(int id) {
    if (id >= cmd::kCourse1 && id < cmd::kCourse1 + cmd::kCourseCount) {
        OnCourse(std::size_t(id - cmd::kCourse1));
        return true;
    }
    return OnCommandFrom(kCommands, *this, id);
}

bool CTaskDesk::OnUpdateCommand(CCmdUI& ui) {
    if (ui.id >= cmd::kCourse1 && ui.id < cmd::kCourse1 + cmd::kCourseCount)
        return true;
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CTaskDesk::OnOpenTask() {
    if (const auto path = app.PromptOpenFile(kOpenTaskTitle, kTaskFilter))
        OpenTask(*path);
}

void CTaskDesk::OnCourse(std::size_t index) {
    const std::vector<std::string> folders = CourseFolders();
    if (index < folders.size())
        OpenTask(folders[index]);
}

void CTaskDesk::OnTaskWindow() {
    if (CTaskDoc* doc = GetCurrentTask())
        ShowWindow(*doc, TaskWindow::Statement, true);
}

void CTaskDesk::OnCheckWindow() {
    if (CTaskDoc* doc = GetCurrentTask())
        ShowWindow(*doc, TaskWindow::Check, true);
}

void CTaskDesk::OnUpdateCheck(CCmdUI& ui) const {
    const std::optional<CCheckTarget> target = FindCheckTarget();
    ui.Enable(target && CanCheck(*target));
}

void CTaskDesk::OnUpdateStopCheck(CCmdUI& ui) const {
    const CTaskDoc* doc = GetCurrentTask();
    ui.Enable(doc != nullptr && doc->IsChecking());
}

void CTaskDesk::OnUpdateHasTask(CCmdUI& ui) const {
    ui.Enable(GetCurrentTask() != nullptr);
}
