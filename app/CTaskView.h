// The window "Задание": the chosen task's statement with its samples and, for a course, the list
// of its tasks with each one's state from the workbook. A click on a task, or Enter, chooses it to
// work on: its program comes up. Going through the list with the arrow keys shows each task
// without choosing it.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/CWidgetView.h"

class CTaskDoc;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
struct CProblemPackage;

class CTaskView : public CWidgetView {
public:
    CTaskView();

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

    CTaskDoc* GetTaskDoc() const;
    // The course's tasks (hidden for a package opened alone): the name, then the state.
    QTreeWidget* GetTaskList() const { return list; }
    QTextBrowser* GetStatement() const { return statement; }

protected:
    // The list as wide as its names, until the user moves the division.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void ShowStates();
    void ShowChosen();

    QSplitter* splitter;
    QTreeWidget* list;
    QTextBrowser* statement;
    // What the statement shows, so that it is built again only for another.
    std::shared_ptr<const CProblemPackage> shownPackage;
    std::size_t shownTask = std::size_t(-1);
    bool filling = false;
    bool dividedByUser = false;
};
