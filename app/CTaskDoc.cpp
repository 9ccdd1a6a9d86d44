#include "CTaskDoc.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "CKavroDoc.h"
#include "compiler/CompileErrorPlace.h"
#include "document/CCourse.h"
#include "document/EPackage.h"
#include "text/CTextDocument.h"
#include "text/Cp1251.h"

namespace {

// The folder a problem.yaml or course.yaml belongs to; any other path as it is.
std::string OpenedPath(const std::string& path) {
    const std::filesystem::path given(path);
    if (given.filename() != "problem.yaml" && given.filename() != "course.yaml")
        return path;
    return given.has_parent_path() ? given.parent_path().string() : std::string(".");
}

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string resolved = real != nullptr ? real : path;
    std::free(real);
    return resolved;
}

// As the workbook keeps it: the text as its file would hold it.
std::string KeptForm(const CTextDocument& text) {
    std::ostringstream out;
    text.WriteTo(out);
    return out.str();
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

CTaskDoc::CTaskDoc(CTaskWindows& windows) : windows(windows), workbook(windows.GetWorkbook()) {}

CTaskDoc::~CTaskDoc() {
    check.reset();
    for (CTaskEntry& task : tasks)
        KeepProgram(task);
    for (CKavroDoc* program : followed)
        program->RemoveListener(this);
}

// --- reading ---------------------------------------------------------------------------------

std::string CTaskDoc::LocationOf(const std::string& path) {
    return RealPath(OpenedPath(path));
}

bool CTaskDoc::OnNewDocument() {
    SetTitle(cp1251::FromUtf8Marked(name));
    return true;
}

void CTaskDoc::Read(const std::string& path) {
    const std::string opened = OpenedPath(path);
    if (IsCourseFolder(opened))
        ReadCourse(opened);
    else
        ReadPackage(path);
    location = RealPath(opened);
    SetTitle(cp1251::FromUtf8Marked(name));
    ReadStates();
    const auto unsolved = std::find_if(tasks.begin(), tasks.end(), [](const CTaskEntry& task) {
        return task.Usable() && task.state != TaskState::Solved;
    });
    chosen = unsolved != tasks.end() ? std::size_t(unsolved - tasks.begin()) : 0;
    GetPackage(chosen);
}

void CTaskDoc::ReadCourse(const std::string& folder) {
    const CCourse read = ::ReadCourse(folder);
    course = true;
    name = read.name;
    for (const CCourseTask& listed : read.tasks) {
        CTaskEntry task;
        task.entry = listed.entry;
        task.path = listed.path;
        task.name = listed.entry;
        // Each is read for its name and key; its tests wait until it is shown or checked.
        try {
            const CProblemPackage package = ReadProblemPackage(listed.path);
            task.name = package.name;
            task.key = CWorkbook::TaskKey(package, read.name, listed.entry);
        } catch (const EPackage& refused) {
            task.refusal = refused.Text();
        }
        tasks.push_back(std::move(task));
    }
}

void CTaskDoc::ReadPackage(const std::string& path) {
    auto package = std::make_shared<const CProblemPackage>(ReadProblemPackage(path));
    CTaskEntry task;
    task.path = path;
    task.name = package->name;
    task.key = CWorkbook::TaskKey(*package);
    task.package = std::move(package);
    name = task.name;
    tasks.push_back(std::move(task));
}

void CTaskDoc::ReadStates() {
    for (CTaskEntry& task : tasks)
        if (task.Usable())
            task.state = workbook.StateOf(task.key);
}

std::shared_ptr<const CProblemPackage> CTaskDoc::GetPackage(std::size_t index) {
    if (index >= tasks.size())
        return nullptr;
    CTaskEntry& task = tasks[index];
    if (task.Usable() && task.package == nullptr) {
        try {
            task.package = std::make_shared<const CProblemPackage>(ReadProblemPackage(task.path));
        } catch (const EPackage& refused) {
            task.refusal = refused.Text(); // it changed on the disk since the course was read
        }
    }
    return task.package;
}

std::string CTaskDoc::ProgramTitleOf(std::size_t index) const {
    return index < tasks.size() ? cp1251::FromUtf8Marked(tasks[index].name) : std::string();
}

void CTaskDoc::Choose(std::size_t index, bool work) {
    if (index >= tasks.size())
        return;
    if (index != chosen) {
        chosen = index;
        GetPackage(chosen);
        UpdateAllViews(nullptr, kChosenHint);
    }
    if (work)
        windows.OpenProgramFor(*this, chosen);
}

// --- the programs ----------------------------------------------------------------------------

void CTaskDoc::Follow(CKavroDoc* program) {
    if (std::find(followed.begin(), followed.end(), program) != followed.end())
        return;
    followed.push_back(program);
    program->AddListener(this);
}

void CTaskDoc::Unfollow(const CKavroDoc* program) {
    const bool used = program == checkedProgram ||
                      std::any_of(tasks.begin(), tasks.end(),
                                  [program](const CTaskEntry& t) { return t.program == program; });
    const auto at = std::find(followed.begin(), followed.end(), program);
    if (used || at == followed.end())
        return;
    (*at)->RemoveListener(this);
    followed.erase(at);
}

void CTaskDoc::LinkProgram(std::size_t index, CKavroDoc& program) {
    if (index >= tasks.size() || tasks[index].program == &program)
        return;
    UnlinkProgram(program);
    CTaskEntry& task = tasks[index];
    CKavroDoc* before = task.program;
    task.program = &program;
    task.programText = program.GetSharedText();
    Follow(&program);
    if (before != nullptr)
        Unfollow(before);
}

void CTaskDoc::UnlinkProgram(const CKavroDoc& program) {
    for (CTaskEntry& task : tasks)
        if (task.program == &program) {
            task.program = nullptr;
            task.programText.reset();
        }
    Unfollow(&program);
}

std::optional<std::size_t> CTaskDoc::TaskOf(const CKavroDoc* program) const {
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (program != nullptr && tasks[i].program == program)
            return i;
    return std::nullopt;
}

void CTaskDoc::KeepProgram(CTaskEntry& task) {
    if (task.programText == nullptr || !task.Usable())
        return;
    const std::string text = KeptForm(*task.programText);
    if (IsBlank(text) && !workbook.Find(task.key))
        return;
    workbook.KeepProgram(task.key, text);
    if (task.state == TaskState::NotStarted && workbook.IsOpen())
        task.state = workbook.StateOf(task.key);
}

void CTaskDoc::OnDocumentClosing(CDocument& doc) {
    bool kept = false;
    for (CTaskEntry& task : tasks)
        if (task.program == &doc) {
            KeepProgram(task);
            task.program = nullptr;
            task.programText.reset();
            kept = true;
        }
    if (checkedProgram == &doc)
        checkedProgram = nullptr;
    std::erase(followed, &doc); // it forgets its listeners as it goes
    if (kept)
        UpdateAllViews(nullptr, kStatesHint);
}

// --- the check -------------------------------------------------------------------------------

void CTaskDoc::StartCheck(std::size_t index, CKavroDoc& program) {
    std::shared_ptr<const CProblemPackage> package = GetPackage(index);
    const std::shared_ptr<CTextDocument> text = program.GetSharedText();
    if (check != nullptr || package == nullptr || text == nullptr)
        return;
    LinkProgram(index, program);
    CKavroDoc* before = checkedProgram;
    checkedProgram = &program;
    Follow(&program);
    if (before != nullptr && before != &program)
        Unfollow(before);
    checkedText = KeptForm(*text);
    checkedLines = text->GetBuffer();
    checkedKey = tasks[index].key;

    shown.emplace();
    shown->task = index;
    shown->programTitle = program.GetTitle();
    shown->package = package;
    shown->report.tests.resize(package->tests.size());
    shown->running = true;
    {
        std::lock_guard guard(inbox.mutex);
        inbox.tests.clear();
        inbox.finished = false;
    }
    check = std::make_unique<CTaskCheck>(
        package, text->GetBuffer().GetText(),
        [this](std::size_t test, const CTestOutcome& outcome) {
            {
                std::lock_guard guard(inbox.mutex);
                inbox.tests.emplace_back(test, outcome);
            }
            windows.RequestCheckNews();
        },
        [this] {
            {
                std::lock_guard guard(inbox.mutex);
                inbox.finished = true;
            }
            windows.RequestCheckNews();
        });
    check->Start();
    UpdateAllViews(nullptr, kCheckHint);
}

void CTaskDoc::StopCheck() {
    if (check != nullptr)
        check->Stop();
}

CCheckNews CTaskDoc::TakeCheckNews() {
    CCheckNews news;
    std::vector<std::pair<std::size_t, CTestOutcome>> heard;
    bool finished = false;
    {
        std::lock_guard guard(inbox.mutex);
        heard.swap(inbox.tests);
        finished = inbox.finished;
        inbox.finished = false;
    }
    if (!shown || check == nullptr)
        return news;
    for (auto& [test, outcome] : heard)
        if (test < shown->report.tests.size()) {
            shown->report.tests[test] = std::move(outcome);
            ++shown->heard;
        }
    news.heard = !heard.empty();
    if (finished) {
        check->Wait(); // its last call is made: the thread is on its way out
        shown->report = check->GetReport();
        shown->heard = shown->report.tests.size();
        if (!shown->report.compiled)
            PlaceCompileError(shown->report);
        shown->running = false;
        check.reset();
        news.finished = true;
        Record(news);
    }
    if (news.heard || news.finished)
        UpdateAllViews(nullptr, kCheckHint);
    if (news.finished)
        UpdateAllViews(nullptr, kStatesHint);
    return news;
}

void CTaskDoc::PlaceCompileError(CCheckReport& report) const {
    const TextPos place = CompileErrorPlace(checkedLines, report.compileLine, report.compileColumn);
    report.compileLine = place.line + 1;
    report.compileColumn = place.column + 1;
    for (CTestOutcome& outcome : report.tests) {
        outcome.line = report.compileLine;
        outcome.column = report.compileColumn;
    }
}

void CTaskDoc::Record(CCheckNews& news) {
    const CCheckReport& report = shown->report;
    news.workbookError =
        report.stopped
            ? workbook.KeepProgram(checkedKey, checkedText)
            : workbook.RecordCheck(checkedKey, checkedText, static_cast<int32_t>(report.Passed()),
                                   static_cast<int32_t>(report.tests.size()));
    CTaskEntry& task = tasks[shown->task];
    if (!news.workbookError)
        task.state = workbook.StateOf(task.key);
    else if (!report.stopped && report.AllPassed())
        task.state = TaskState::Solved; // for this session, at least
    else if (task.state == TaskState::NotStarted)
        task.state = TaskState::Started;
}
