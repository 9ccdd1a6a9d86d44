// The debugger in the IDE: F9 sets a breakpoint on the caret's line, F5 stops there, F10 steps
// over a call and Shift+F11 out of one; the variables and calls windows show the pause.
#include "GuiTestSupport.h"

#include "app/CCallsView.h"
#include "app/CVariablesView.h"
#include "document/CommandIds.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace guitest;

namespace {
const char* const kProgram = "программа\n"                  // 1
                             "ф32 s := 0;\n"                // 2
                             "процедура f = проц (ф32 n)\n" // 3
                             "начало\n"                     // 4
                             "    s := s + n\n"             // 5
                             "конец;\n"                     // 6
                             "f(2);\n"                      // 7
                             "f(3);\n"                      // 8
                             "печать(s)\n"                  // 9
                             "конец";                       // 10

int32_t LineOf(CKavroDoc* doc) {
    CVirtualMachine::CViewLock lock(doc->GetMachine());
    const int32_t pc = doc->GetMachine().GetPc();
    return pc < doc->GetMachine().GetCodeCount() ? doc->GetMachine().GetCode()[size_t(pc)].line
                                                 : -1;
}

QStringList VariableRows(const CVariablesView* view) {
    QStringList rows;
    for (const CVariableRow& row : view->GetModel().Rows())
        rows << QString::fromStdString(Utf8(row.name) + "=" + Utf8(row.value) +
                                       (row.changed ? "*" : ""));
    return rows;
}
} // namespace

class DebuggerTest : public QObject {
    Q_OBJECT

private slots:
    void f9SetsABreakpointThatF5StopsAt();
    void f10StepsOverACallAndShiftF11StepsOut();
    void theWindowsShowThePause();
    void aPauseBringsTheEditorUp();
};

void DebuggerTest::f9SetsABreakpointThatF5StopsAt() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    editor->MoveCaret(4, 2, false);
    Key(editor, Qt::Key_F9);
    QCOMPARE(doc->GetBreakpoints().Lines(), std::vector<int32_t>{4});
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 5);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitFor([&] { return doc->GetMachine().GetState() == VMState::Paused; }));
    Key(editor, Qt::Key_F9); // off again, with the caret still on the line
    QVERIFY(doc->GetBreakpoints().Lines().empty());
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(run.boxes.shown.empty());
}

void DebuggerTest::f10StepsOverACallAndShiftF11StepsOut() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    Key(editor, Qt::Key_F10); // from the start: it stands at the first line
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 2);
    Key(editor, Qt::Key_F10); // past the procedure's declaration, which is no statement
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 7);
    Key(editor, Qt::Key_F10); // over f(2)
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 8);
    Key(editor, Qt::Key_F11); // into f(3), at its first statement
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 5);
    Key(editor, Qt::Key_F11, Qt::ShiftModifier); // out of it
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 8);
    {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        QCOMPARE(doc->GetMachine().GetMemory().At(0).ToString(), std::string("5"));
    }
    Key(editor, Qt::Key_F11, Qt::ShiftModifier); // at the top level: to the end
    QVERIFY(WaitState(doc, VMState::Stopped));
}

void DebuggerTest::theWindowsShowThePause() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    QVERIFY(variables != nullptr && calls != nullptr);
    doc->ToggleBreakpoint(4);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=2", "s=0"}));
    QCOMPARE(calls->GetModel().Rows().size(), size_t(2));
    QCOMPARE(Utf8(calls->GetModel().Rows()[1].name), std::string("f"));
    QCOMPARE(calls->GetModel().Rows()[0].line, 7);

    run.Main().ExecuteCommand(cmd::kRun); // to the second call
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=3*", "s=2*"}));
    QCOMPARE(calls->GetModel().Rows()[0].line, 8);

    // Choosing the program's row shows its level and puts the caret on the call.
    calls->ChooseRow(0);
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"s=2*"}));
    QCOMPARE(editor->GetCaretLine(), 7);

    // While it runs the windows are empty.
    doc->ToggleBreakpoint(4);
    editor->SetModifiedSinceCompile(false);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"s=5*"}));
    QCOMPARE(calls->GetModel().Rows().size(), size_t(1));
}

// Stopped at a breakpoint with the terminal active over the editor's line: the editor comes up
// to show the line, the terminal keeps the keys and stays on top, moved off the line.
void DebuggerTest::aPauseBringsTheEditorUp() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editorFrame = run.Main().MDIGetActive();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kProgram));
    doc->ToggleBreakpoint(4);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    terminal->ActivateFrame();
    terminal->setGeometry(editorFrame->geometry()); // over the whole text
    auto* area = run.Main().findChild<QMdiArea*>();
    auto stack = [&] { return area->subWindowList(QMdiArea::StackingOrder); };
    auto onTop = [&] { return stack().back(); };
    QCOMPARE(onTop(), static_cast<QMdiSubWindow*>(terminal));
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    QVERIFY(WaitFor(
        [&] { return !terminal->geometry().intersects(run.Main().GetLineInSight(editorFrame)); }));
    QCOMPARE(stack()[stack().size() - 2], static_cast<QMdiSubWindow*>(editorFrame));
    QCOMPARE(onTop(), static_cast<QMdiSubWindow*>(terminal));
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QCOMPARE(run.ActiveEditor(), nullptr); // the keys are the terminal's
    // Another window over the editor: the next pause brings the editor up again.
    run.Main().ExecuteCommand(cmd::kFileNew);
    CMDIChildWnd* other = run.Main().MDIGetActive();
    other->setGeometry(editorFrame->geometry());
    terminal->ActivateFrame();
    QVERIFY(run.Main().IsCovered(editorFrame));
    QVERIFY(doc->OnCommand(cmd::kRun)); // the other program is the one the terminal serves now
    QVERIFY(WaitFor([&] { return stack()[stack().size() - 2] == editorFrame; }));
    QCOMPARE(LineOf(doc), 5);
    QCOMPARE(onTop(), static_cast<QMdiSubWindow*>(terminal));
    QVERIFY(stack().indexOf(other) < stack().indexOf(editorFrame));
    doc->ToggleBreakpoint(4);
    QVERIFY(doc->OnCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Stopped));
}

KAVRO_GUI_TEST_MAIN(DebuggerTest)
#include "DebuggerTest.moc"
