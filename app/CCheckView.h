// The window "Проверка": the last check of a program against a task, test by test as the
// verdicts come in, with how many passed; below the list, what the chosen test says. A sample's
// input, expected answer and the program's output stand side by side, the first difference marked
// in both; a hidden test shows its verdict only. The first failed test is chosen when the check
// ends; a double click on a run-time or compile error puts the program's caret at its place.
#pragma once

#include <cstddef>

#include "platform/CWidgetView.h"

class CTaskDoc;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct CShownCheck;

class CCheckView : public CWidgetView {
public:
    CCheckView();

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

    CTaskDoc* GetTaskDoc() const;
    QLabel* GetSummary() const { return summary; }
    QTreeWidget* GetTests() const { return tests; }
    QLabel* GetDetail() const { return detail; }
    // The sample's texts: its input, the answer expected, and what the program wrote.
    QPlainTextEdit* GetInput() const { return input; }
    QPlainTextEdit* GetExpected() const { return expected; }
    QPlainTextEdit* GetOutput() const { return output; }
    QWidget* GetSamplePanes() const { return panes; }
    QPushButton* GetStopButton() const { return stop; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The list as high as its rows, up to two fifths of the window; the test's texts below.
    void FitList();
    void ShowCheck();
    void ShowRow(std::size_t test, const CShownCheck& check);
    void ShowTest(QTreeWidgetItem* item);
    void ChooseFirstFailed(const CShownCheck& check);
    // A double click on an error: the program's editor comes up with the caret at its place.
    void GoToError(QTreeWidgetItem* item);

    QLabel* summary;
    QPushButton* stop;
    QSplitter* splitter;
    QTreeWidget* tests;
    QLabel* detail;
    QWidget* panes;
    QPlainTextEdit* input;
    QPlainTextEdit* expected;
    QPlainTextEdit* output;
    const void* shownPackage = nullptr; // the package of the check the list was filled for
    bool wasRunning = false;
    int fittedRows = 0; // the rows the list was fitted to
};
