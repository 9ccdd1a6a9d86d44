// The tasks' side of the IDE: Файл → "Открыть задание..." and Файл → Курсы (the installed
// courses, found where the examples are), the windows "Задание" and "Проверка" (Вид → Окна),
// Программа → "Проверить" and its stop; and the programs written for the tasks, which come from
// the student's workbook and go back to it. The application routes the commands here.
//
// Проверить checks the active program against its task: the one it was opened or last checked
// for, else the task whose window is nearest the top (from a task's window: the chosen task's
// program). The check runs on threads of its own; the editor goes on meanwhile.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CTaskDoc.h"
#include "document/CCommandTable.h"
#include "document/CWorkbook.h"

class CDocTemplate;
class CMainFrame;
class CWinApp;
class CKavroDoc;
class CMDIChildWnd;
class CQueuedCall;

// The kinds of window on a task document, one template each.
enum class TaskWindow { Statement, Check };

class CTaskDesk : public CCmdTarget, public CTaskWindows {
public:
    // On the user-interface thread, with the QApplication there; the workbook is opened now.
    // `programs` makes the program documents.
    CTaskDesk(CWinApp& app, CDocTemplate& programs);
    ~CTaskDesk();

    void SetTemplate(TaskWindow kind, CDocTemplate& docTemplate);
    CDocTemplate* GetTemplate(TaskWindow kind) const { return templates[std::size_t(kind)]; }
    // The task templates' document: the one being opened, once.
    std::unique_ptr<CDocument> TakeOpenedDoc();

    // Opens the package or the course at `path` (as CTaskDoc::Read takes it), or brings up its
    // window when it is open already; the chosen task's program comes up. Null when it cannot be
    // used: the reason has been shown.
    CTaskDoc* OpenTask(const std::string& path);
    // The installed courses, in the order of their folders' names, and their names for Файл →
    // Курсы (Windows-1251).
    static std::vector<std::string> CourseFolders();
    std::vector<std::string> CourseTitles() const;

    std::vector<CTaskDoc*> GetTaskDocs() const;
    // The task the windows' commands are about: the active window's, the active program's, or
    // the one whose window is nearest the top.
    CTaskDoc* GetCurrentTask() const;
    // Brings up the document's window of `kind`, made when there is none; unless `takeKeys`,
    // the active window keeps them and the other shows on top.
    void ShowWindow(CTaskDoc& doc, TaskWindow kind, bool takeKeys);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // --- what the task documents need ---
    CWorkbook& GetWorkbook() override { return workbook; }
    void RequestCheckNews() override;
    // The task's program: the one open for it, else one opened with its last program from the
    // workbook (a new program without one), in the place of an untouched new program if there
    // is one.
    void OpenProgramFor(CTaskDoc& doc, std::size_t task) override;

private:
    struct CCheckTarget {
        CKavroDoc* program;
        CTaskDoc* task;
        std::size_t index;
    };

    std::optional<CCheckTarget> FindCheckTarget() const;
    bool CanCheck(const CCheckTarget& target) const;
    CTaskDoc* TaskWithWindowOnTop() const;
    CTaskDoc* TaskOfProgram(const CKavroDoc* program, std::size_t* index = nullptr) const;
    // A new program nobody touched: no file, no change, no text, no task.
    CKavroDoc* UntouchedProgram() const;
    // The program belongs to that task alone.
    void Link(CTaskDoc& doc, std::size_t task, CKavroDoc& program);
    void ShowEditor(CKavroDoc& program);
    CMDIChildWnd* FrameOf(CTaskDoc& doc, TaskWindow kind) const;
    // A task just opened: its statement on the left, its program on the right.
    void PlaceBeside(CTaskDoc& doc);
    // The check's first window: below the statement, in the lower half of its place.
    void PlaceCheckBelow(CTaskDoc& doc, CMDIChildWnd& check);

    void TakeCheckNews();
    void ShowCheckNews(CTaskDoc& doc, const CCheckNews& news);
    void SetStatus(const std::string& text);
    // Said once: the workbook could not be opened, or did not take what it was given.
    void TellWorkbookTrouble(const std::string& reason);

    void OnOpenTask();
    void OnCourse(std::size_t index);
    void OnCheck();
    void OnStopCheck();
    void OnTaskWindow();
    void OnCheckWindow();
    void OnUpdateCheck(CCmdUI& ui) const;
    void OnUpdateStopCheck(CCmdUI& ui) const;
    void OnUpdateHasTask(CCmdUI& ui) const;

    static const CCommandRow<CTaskDesk> kCommands[];

    CMainFrame* Main() const;

    CWinApp& app;
    CDocTemplate& programs;
    CWorkbook workbook;
    std::shared_ptr<CQueuedCall> news;
    std::unique_ptr<CTaskDoc> opened;
    std::array<CDocTemplate*, 2> templates{};
    bool workbookTroubleTold = false;
};
