// The document of a task opened in the IDE: one problem package, or a course of them with each
// task's state from the student's workbook; the task chosen; the programs written for its tasks
// while they are open; and the last check of a program against one of them. The check runs on
// threads of its own (CTaskCheck): what they found waits until the user-interface thread takes it
// (TakeCheckNews), which the document asks for through the call it was given.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/CDocument.h"
#include "document/CTaskCheck.h"
#include "document/CWorkbook.h"
#include "text/CLineBuffer.h"

class CKavroDoc;
class CTaskDoc;
class CTextDocument;

// One task of the document, and the program written for it while that is open.
struct CTaskEntry {
    std::string entry;   // as course.yaml names it; empty for a package opened alone
    std::string path;    // the package's
    std::string name;    // UTF-8: the package's name, or the entry when it cannot be used
    std::string key;     // the task's in the workbook; empty when the package cannot be used
    std::string refusal; // Windows-1251: why the package cannot be used
    TaskState state = TaskState::NotStarted;
    CKavroDoc* program = nullptr;
    // The program's text, which outlives its editors: it goes to the workbook when they close.
    std::shared_ptr<CTextDocument> programText;
    std::shared_ptr<const CProblemPackage> package; // once read for showing or checking

    bool Usable() const { return refusal.empty(); }
};

// The last check, as far as it has been heard of.
struct CShownCheck {
    std::size_t task = 0;
    std::string programTitle; // Windows-1251
    std::shared_ptr<const CProblemPackage> package;
    CCheckReport report; // the tests heard of so far, then the whole report
    std::size_t heard = 0;
    bool running = false;
};

// What TakeCheckNews found.
struct CCheckNews {
    bool heard = false;    // tests ended since the last look
    bool finished = false; // and the check with them
    // Windows-1251: why the workbook did not take the check, if it did not.
    std::optional<std::string> workbookError;
};

// What a task document needs of the IDE around it, given to it when it is made.
class CTaskWindows {
public:
    virtual CWorkbook& GetWorkbook() = 0;
    // Any thread: a check has news for TakeCheckNews. Requests before the look merge into it.
    virtual void RequestCheckNews() = 0;
    // The user chose the task to work on: the program written for it comes up.
    virtual void OpenProgramFor(CTaskDoc& doc, std::size_t task) = 0;

protected:
    ~CTaskWindows() = default;
};

class CTaskDoc : public CDocument, private CDocumentListener {
public:
    // The hints of UpdateAllViews: the tasks' states changed; another task was chosen; the check
    // began, went on or ended.
    static constexpr long kStatesHint = 1;
    static constexpr long kChosenHint = 2;
    static constexpr long kCheckHint = 3;

    explicit CTaskDoc(CTaskWindows& windows);
    // A check still running is stopped; the programs of the tasks are kept in the workbook.
    ~CTaskDoc() override;

    // The package or the course at `path`: a folder, a .zip, a problem.yaml or a course.yaml.
    // Throws EPackage when neither can be used; a task of a course that cannot be used stays in
    // the list with its refusal. The first task not yet solved is chosen.
    void Read(const std::string& path);
    // What was opened, as the file system names it without links, to find it open again.
    const std::string& GetLocation() const { return location; }
    // That name of what `path` names, as Read takes it.
    static std::string LocationOf(const std::string& path);
    // The title is the name, whatever the template would give.
    bool OnNewDocument() override;
    bool IsCourse() const { return course; }
    // UTF-8: the course's name, or the package's.
    const std::string& GetName() const { return name; }

    const std::vector<CTaskEntry>& GetTasks() const { return tasks; }
    std::size_t GetChosen() const { return chosen; }
    // The task's name as the program written for it is titled, Windows-1251.
    std::string ProgramTitleOf(std::size_t task) const;
    // Shows the task, its package read now when it was not before; `work` also brings up the
    // program written for it, as a click on the task does.
    void Choose(std::size_t task, bool work);
    // The task's package, read once; null when it cannot be used.
    std::shared_ptr<const CProblemPackage> GetPackage(std::size_t task);
    std::shared_ptr<const CProblemPackage> GetChosenPackage() { return GetPackage(chosen); }

    // The program written for a task, while it is open; it leaves the task it had before.
    void LinkProgram(std::size_t task, CKavroDoc& program);
    void UnlinkProgram(const CKavroDoc& program);
    std::optional<std::size_t> TaskOf(const CKavroDoc* program) const;

    // --- the check ---
    bool IsChecking() const { return check != nullptr; }
    // Checks the program's text as it is now against the task, which must be usable; the
    // program is linked to the task.
    void StartCheck(std::size_t task, CKavroDoc& program);
    // The tests not yet ended are not checked.
    void StopCheck();
    // The last check, null before the first.
    const CShownCheck* GetCheck() const { return shown ? &*shown : nullptr; }
    // The program the last check was of, while it is open.
    CKavroDoc* GetCheckedProgram() const { return checkedProgram; }
    // On the user-interface thread, when asked for: the tests heard of are shown, and a finished
    // check goes to the workbook (a stopped one keeps only the program).
    CCheckNews TakeCheckNews();

private:
    struct CInbox {
        std::mutex mutex;
        std::vector<std::pair<std::size_t, CTestOutcome>> tests;
        bool finished = false;
    };

    void ReadCourse(const std::string& folder);
    void ReadPackage(const std::string& path);
    // What the workbook says of each task.
    void ReadStates();
    // Keeps the task's program in the workbook, unless it is an empty one that never was there.
    void KeepProgram(CTaskEntry& task);
    // A compile error at the end of the text is shown, as the editor's caret goes, at the end
    // of its last line.
    void PlaceCompileError(CCheckReport& report) const;
    // The finished check in the workbook, and the state of its task after it.
    void Record(CCheckNews& news);
    void Follow(CKavroDoc* program);
    // Unless a task or the check still has it.
    void Unfollow(const CKavroDoc* program);
    void OnDocumentClosing(CDocument& doc) override;

    CTaskWindows& windows;
    CWorkbook& workbook;
    std::string location;
    std::string name;
    bool course = false;
    std::vector<CTaskEntry> tasks;
    std::size_t chosen = 0;

    std::optional<CShownCheck> shown;
    CKavroDoc* checkedProgram = nullptr;
    std::string checkedText; // as the workbook keeps it
    CLineBuffer checkedLines;
    std::string checkedKey;
    std::vector<CKavroDoc*> followed;
    CInbox inbox;
    // Last: it goes first, and with it the threads that fill the inbox.
    std::unique_ptr<CTaskCheck> check;
};
