// The debugger in the IDE: F9 sets a breakpoint on the caret's line, F5 stops there, F10 steps
// over a call and Shift+F11 out of one; the variables and calls windows show the pause. A pause
// scrolls the editor to its line; a breakpoint set while the code is current takes effect at once;
// an edit while paused asks before the program starts again; undo brings a line's breakpoint back.
#include "GuiTestSupport.h"

#include "app/CCallsView.h"
#include "app/CVariablesView.h"
#include "document/CommandIds.h"

#include <QHeaderView>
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

// A program of `length` lines whose statements stand at its end, below the editor's sight.
QString FarDown(int length) {
    QString text = QStringLiteral("программа\nф32 x := 0;\n");
    for (int i = 3; i < length - 3; ++i)
        text += QStringLiteral("%\n");
    return text + QStringLiteral("x := 1;\nx := 2;\nx := 3\nконец"); // the last four lines
}

// A recursion whose calls each have their own parameter, changed before the deeper call; t is one
// cell for all of them.
const char* const kRecursion = "программа\n"                  // 1
                               "ф32 t := 0;\n"                // 2
                               "процедура p = проц (ф32 n)\n" // 3
                               "начало\n"                     // 4
                               "    t := n;\n"                // 5
                               "    n := n * 10;\n"           // 6
                               "    если n > 10 то\n"         // 7
                               "        p(t - 1)\n"           // 8
                               "    все\n"                    // 9
                               "конец;\n"                     // 10
                               "p(2)\n"                       // 11
                               "конец";                       // 12

// Whether line `line` of the editor is in sight.
bool InSight(const CKavroView* editor, int line) {
    const int lh = editor->GetLineHeight();
    const int top = editor->GetScrollPosition().y();
    return line * lh >= top && (line + 1) * lh <= top + editor->GetClientRect().height();
}

QStringList Headings(const CDebugView* view) {
    QStringList headings;
    const QAbstractItemModel* model = view->GetHeader()->model();
    for (int i = 0; i < model->columnCount(); ++i)
        headings << model->headerData(i, Qt::Horizontal).toString();
    return headings;
}

QStringList DrawnTexts(CDebugView* view) {
    QStringList texts;
    for (const CTextOutRecord& record : Drawn(view))
        texts << ToQt(record.text);
    return texts;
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
    void aPauseScrollsTheEditorToItsLine();
    void aBreakpointOnALineWithoutCommandsTakesEffectAtOnce();
    void anEditWhilePausedAsksBeforeTheProgramStartsAgain();
    void undoingALinesDeletionBringsItsBreakpointBack();
    void valuesAreRedOnlyWhereTheyChangedInTheirFrame();
    void aParameterChangedByAStepIsRed();
    void theWindowsHaveHeadingsAndShowNothingStale();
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

    // Once it has ended the windows show nothing of it: it stands at no pause any more.
    doc->ToggleBreakpoint(4);
    editor->SetModifiedSinceCompile(false);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList());
    QCOMPARE(calls->GetModel().Rows().size(), size_t(0));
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

// A breakpoint far down the text: the pause scrolls to it, and every step after it keeps the line
// in sight; the caret stays where the user left it.
void DebuggerTest::aPauseScrollsTheEditorToItsLine() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    const int length = 120;
    SetProgram(editor, FarDown(length));
    QVERIFY(!InSight(editor, length - 4));
    doc->ToggleBreakpoint(length - 4);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    QVERIFY(WaitFor([&] { return InSight(editor, length - 4); }));
    QCOMPARE(editor->GetCaret(), (TextPos{0, 0}));
    // Scrolled back to the top by the user, the next step brings its line into sight again.
    editor->ScrollToPosition(QPoint(0, 0));
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitFor([&] { return LineOf(doc) == length - 2; }));
    QVERIFY(WaitFor([&] { return InSight(editor, length - 3); }));
    doc->GetMachine().Stop();
}

// F9 on a comment of compiled code: the breakpoint stands on the next line with commands at once,
// and the run stops there without compiling again; F9 on the comment again takes it off.
void DebuggerTest::aBreakpointOnALineWithoutCommandsTakesEffectAtOnce() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8("программа\n"   // 1
                                         "ф32 s := 0;\n" // 2
                                         "s := 1;\n"     // 3
                                         "% дальше\n"    // 4
                                         "\n"            // 5
                                         "s := 2;\n"     // 6
                                         "печать(s)\n"   // 7
                                         "конец\n"       // 8
                                         "% всё"));      // 9
    Key(editor, Qt::Key_F7);
    const CVMCommand* code = doc->GetMachine().GetCode().data();
    editor->MoveCaret(3, 0, false);
    Key(editor, Qt::Key_F9);
    QCOMPARE(doc->GetBreakpoints().Lines(), std::vector<int32_t>{5});
    QCOMPARE(editor->GetLineMark(5), CShlView::LineMark::Breakpoint);
    QCOMPARE(editor->GetLineMark(3), CShlView::LineMark::None);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 6);
    QCOMPARE(doc->GetMachine().GetCode().data(), code); // nothing compiled again
    Key(editor, Qt::Key_F9);                            // the caret is still on the comment
    QVERIFY(doc->GetBreakpoints().Lines().empty());
    // Below the last command: nothing to stop at, shown hollow.
    editor->MoveCaret(8, 0, false);
    Key(editor, Qt::Key_F9);
    QCOMPARE(editor->GetLineMark(8), CShlView::LineMark::HollowBreakpoint);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(run.boxes.shown.empty());
}

// An edit while paused: the next step asks, in the system's voice, before starting the program
// again; "Нет" keeps the pause as it was, "Да" starts it from its beginning.
void DebuggerTest::anEditWhilePausedAsksBeforeTheProgramStartsAgain() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    doc->ToggleBreakpoint(7);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 8);
    editor->MoveCaret(8, 8, false);
    Type(editor, QStringLiteral(" + 1")); // печать(s + 1)
    const uint64_t runs = doc->GetRunSerial();
    run.boxes.answers = {MsgResult::No};
    Key(editor, Qt::Key_F10);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    const CMessageBoxRequest& question = run.boxes.shown[0];
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.icon, MsgIcon::Question);
    QCOMPARE(Utf8(question.text), std::string("Текст программы изменён, пока она стояла на паузе.\n"
                                              "Программа будет запущена заново. Продолжить?"));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    QCOMPARE(LineOf(doc), 8);
    QCOMPARE(doc->GetRunSerial(), runs);
    run.boxes.answers = {MsgResult::Yes};
    Key(editor, Qt::Key_F10);
    QCOMPARE(int(run.boxes.shown.size()), 2);
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 2); // from the beginning, at its first statement
    QCOMPARE(doc->GetRunSerial(), runs + 1);
    // The text compiled, the steps go on without asking.
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitFor([&] { return LineOf(doc) == 7; }));
    QCOMPARE(int(run.boxes.shown.size()), 2);
    doc->GetMachine().Stop();
}

// The line of a breakpoint deleted, as a student would (selected with Shift+Down, Delete), and
// the deletion undone: the breakpoint is back on its line; redone, it goes again.
void DebuggerTest::undoingALinesDeletionBringsItsBreakpointBack() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    doc->ToggleBreakpoint(4);
    doc->ToggleBreakpoint(7);
    editor->MoveCaret(4, 0, false);
    Key(editor, Qt::Key_Down, Qt::ShiftModifier);
    Key(editor, Qt::Key_Delete);
    QCOMPARE(doc->GetBreakpoints().Lines(), std::vector<int32_t>{6});
    Key(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->GetBreakpoints().Lines(), (std::vector<int32_t>{4, 7}));
    QCOMPARE(editor->GetLineMark(4), CShlView::LineMark::Breakpoint);
    Key(editor, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(doc->GetBreakpoints().Lines(), std::vector<int32_t>{6});
    Key(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->GetBreakpoints().Lines(), (std::vector<int32_t>{4, 7}));
    // And the program stops there again.
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LineOf(doc), 5);
    doc->GetMachine().Stop();
}

// In a recursion the calls of p have their own n: the deeper call's is new, not changed; chosen in
// Вызовы, a caller's n is red when it changed in that call since the last pause, and not when it
// did not.
void DebuggerTest::valuesAreRedOnlyWhereTheyChangedInTheirFrame() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kRecursion));
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    QVERIFY(variables != nullptr && calls != nullptr);
    doc->ToggleBreakpoint(4); // t := n
    const auto pausedAgain = [&](int line) {
        return WaitFor(
            [&] { return doc->GetMachine().GetState() == VMState::Paused && LineOf(doc) == line; });
    };
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=2", "t=0"}));
    run.Main().ExecuteCommand(cmd::kRun); // into the deeper call
    QVERIFY(WaitFor([&] { return calls->GetModel().Rows().size() == 3; }));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=1", "t=2*"}));
    calls->ChooseRow(1); // the outer call: its n went from 2 to 20 since the last pause
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=20*", "t=2*"}));
    calls->ChooseRow(0); // the program's level
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"t=2*"}));
    run.Main().ExecuteCommand(cmd::kStepOver); // t := n in the deeper call
    QVERIFY(pausedAgain(6));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=1", "t=1*"}));
    calls->ChooseRow(1); // nothing of the outer call changed at this step
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=20", "t=1*"}));
    doc->GetMachine().Stop();
}

// F10 over a statement that changes a parameter: its value is drawn in red, as a variable's is.
void DebuggerTest::aParameterChangedByAStepIsRed() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kRecursion));
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    QVERIFY(variables != nullptr);
    editor->MoveCaret(5, 0, false); // n := n * 10
    run.Main().ExecuteCommand(cmd::kRunToCursor);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=2", "t=2"})); // the run's first pause
    run.Main().ExecuteCommand(cmd::kStepOver);
    QVERIFY(WaitFor([&] { return LineOf(doc) == 7; }));
    Idle();
    QCOMPARE(VariableRows(variables), QStringList({"n=20*", "t=2"}));
    // The pixels of the value: red (the window given room to show its value column).
    GiveTheWholeArea(run, variables);
    Idle();
    const QImage image = variables->viewport()->grab().toImage();
    const QRect value(variables->ColumnX(CVariablesView::kValueColumn), 0, 60,
                      CDebugView::kRowHeight);
    int red = 0;
    for (int y = value.top(); y <= value.bottom(); ++y)
        for (int x = value.left(); x <= value.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(red > 5);
    doc->GetMachine().Stop();
}

// Both windows have headings; once the program ends they hold nothing of it, say why, and no
// call shows a line of a program that stands nowhere.
void DebuggerTest::theWindowsHaveHeadingsAndShowNothingStale() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    QVERIFY(variables != nullptr && calls != nullptr);
    QCOMPARE(Headings(variables), QStringList({"Имя", "Тип", "Значение"}));
    QCOMPARE(Headings(calls), QStringList({"Вызов", "Строка"}));
    QVERIFY(variables->GetHeader()->isVisible() && calls->GetHeader()->isVisible());
    const QString waiting = QString::fromUtf8("Переменные видны, пока программа стоит на паузе.");
    QCOMPARE(DrawnTexts(variables), QStringList({waiting}));
    doc->ToggleBreakpoint(4);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(DrawnTexts(calls), QStringList({"программа", "7", "f", "5"}));
    doc->ToggleBreakpoint(4);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Idle();
    QCOMPARE(DrawnTexts(variables), QStringList({waiting}));
    QCOMPARE(
        DrawnTexts(calls),
        QStringList({QString::fromUtf8("Цепочка вызовов видна, пока программа стоит на паузе.")}));
}

KAVRO_GUI_TEST_MAIN(DebuggerTest)
#include "DebuggerTest.moc"
