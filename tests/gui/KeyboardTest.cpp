// The keyboard alone: every menu bar's and every menu's mnemonics are their own, every command of
// a menu has one; F6 and Shift+F6 go between the editor and the terminal, Ctrl+Tab and
// Ctrl+Shift+Tab through the windows; in the debugging windows the keys move a current row, shown
// by a frame while the window has the focus, and Enter acts on it as a click does.
#include "GuiTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <map>
#include <set>

#include "app/CCallsView.h"
#include "app/CVMCodeView.h"
#include "app/CVariablesView.h"
#include "app/Resources.h"
#include "document/CommandIds.h"
#include "platform/ReadableColour.h"

using namespace guitest;

namespace {
// The mnemonic of a menu text: the letter after a single "&", lower case; none for none.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            ++i;
        }
    return {};
}

// Fails, naming them, when two entries of one menu (or of the bar) share a mnemonic, or an
// entry of the program's own has none; goes into every submenu.
void CheckMenu(const QString& where, const QList<QAction*>& actions, CMDIFrameWnd& frame,
               QStringList& faults) {
    std::map<QChar, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        const QChar key = Mnemonic(text);
        const int id = action->data().toInt();
        const bool ours = action->menu() != nullptr || frame.FindCommandDef(id) != nullptr;
        if (key.isNull()) {
            // The recent files' entry that says the list is empty is not a command.
            if (ours && !(id >= cmd::kFileMru1 && id < cmd::kFileMru1 + res::kRecentFiles))
                faults << where + QStringLiteral(": no mnemonic in ") + text;
        } else if (const auto found = taken.find(key); found != taken.end()) {
            faults << where + QStringLiteral(": ") + found->second + QStringLiteral(" and ") +
                          text + QStringLiteral(" share ") + key;
        } else {
            taken.emplace(key, text);
        }
        if (QMenu* menu = action->menu()) {
            emit menu->aboutToShow(); // the lists fill as they open
            CheckMenu(where + QStringLiteral(" > ") + text, menu->actions(), frame, faults);
        }
    }
}

QImage Shot(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const char* const kArrays = "программа\n"                      // 0
                            "    ф32 i, а;\n"                  // 1
                            "    процедура f = проц (ф32 n)\n" // 2
                            "    начало\n"                     // 3
                            "        i := n\n"                 // 4
                            "    конец;\n"                     // 5
                            "    а := лок [3] ф32;\n"          // 6
                            "    f(1);\n"                      // 7
                            "    печать(i)\n"                  // 8
                            "конец";
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void mnemonicsAreTheirOwnInEveryMenuBar_data();
    void mnemonicsAreTheirOwnInEveryMenuBar();
    void f6GoesBetweenTheEditorAndTheTerminal();
    void ctrlTabGoesThroughTheWindows();
    void theDebuggingWindowsMoveARowWithTheKeys();
    void enterActsOnTheCurrentRow();
};

void KeyboardTest::mnemonicsAreTheirOwnInEveryMenuBar_data() {
    QTest::addColumn<int>("menu");
    QTest::newRow("without documents") << res::kMainFrame;
    QTest::newRow("with a program window") << res::kProgram;
    QTest::newRow("with a task's window") << res::kTask;
}

void KeyboardTest::mnemonicsAreTheirOwnInEveryMenuBar() {
    QFETCH(int, menu);
    CRunningApp run;
    run.Main().SetMenuResource(menu);
    QStringList faults;
    CheckMenu(QStringLiteral("menu bar"), run.Main().menuBar()->actions(), run.Main(), faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(run.Main().menuBar()->actions().size() > 2, true);
}

void KeyboardTest::f6GoesBetweenTheEditorAndTheTerminal() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetProgram(editor, QString::fromUtf8(kArrays));
    CMDIChildWnd* editorFrame = editor->GetParentFrame();
    Key(editor, Qt::Key_F6);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QVERIFY(!terminal->isHidden());
    QTRY_VERIFY(TerminalView(run)->hasFocus());
    Key(TerminalView(run), Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
    QTRY_VERIFY(editor->hasFocus());
    // From another window of the program too, and back to the program's editor.
    auto* code = OpenWindow<CVMCodeView>(run, run.ActiveDoc(), cmd::kCodeWindow);
    QVERIFY(code != nullptr);
    QCOMPARE(run.Main().GetActiveView(), static_cast<CScrollView*>(code));
    Key(code, Qt::Key_F6);
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    Key(TerminalView(run), Qt::Key_F6);
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
}

void KeyboardTest::ctrlTabGoesThroughTheWindows() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.ActiveEditor()->GetParentFrame();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kArrays));
    auto* code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    run.Main().ExecuteCommand(cmd::kTerminal);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    std::vector<CMDIChildWnd*> order;
    for (CMDIChildWnd* frame : run.Main().GetChildFrames())
        if (!frame->isHidden())
            order.push_back(frame);
    QCOMPARE(int(order.size()), 3);
    std::set<CMDIChildWnd*> visited;
    for (size_t i = 0; i < order.size(); ++i) {
        CMDIChildWnd* before = run.Main().MDIGetActive();
        Key(before->GetActiveView(), Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
        CMDIChildWnd* after = run.Main().MDIGetActive();
        QVERIFY(after != before);
        visited.insert(after);
        // The keys went to the window, not into a text.
        QTRY_VERIFY(after->GetActiveView()->hasFocus());
    }
    QCOMPARE(visited, (std::set<CMDIChildWnd*>{editor, code->GetParentFrame(), terminal}));
    CMDIChildWnd* now = run.Main().MDIGetActive();
    Key(now->GetActiveView(), Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    Key(run.Main().MDIGetActive()->GetActiveView(), Qt::Key_Backtab,
        Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\t"));
    QCOMPARE(run.Main().MDIGetActive(), now);
    // Ctrl+Tab never typed into the text.
    editor->ActivateFrame();
    QCOMPARE(LinesOf(run.ActiveEditor()), QString::fromUtf8(kArrays).split(QLatin1Char('\n')));
}

// Up and Down move the frame over the rows; it shows only while the window has the keys.
void KeyboardTest::theDebuggingWindowsMoveARowWithTheKeys() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kArrays));
    auto* code = OpenWindow<CVMCodeView>(run, run.ActiveDoc(), cmd::kCodeWindow);
    QVERIFY(code != nullptr);
    QTRY_VERIFY(code->hasFocus());
    QCOMPARE(code->GetCurrentRow(), 0);
    Key(code, Qt::Key_Down);
    Key(code, Qt::Key_Down);
    QCOMPARE(code->GetCurrentRow(), 2);
    Key(code, Qt::Key_End);
    QCOMPARE(code->GetCurrentRow(), run.ActiveDoc()->GetMachine().GetCodeCount() - 1);
    Key(code, Qt::Key_Home);
    Key(code, Qt::Key_Down);
    const QColor ink = GetReadableSysColor(SysColor::WindowText);
    const int h = code->RowHeight();
    const QImage focused = Shot(code->viewport());
    // The frame's top and bottom edges, across the row.
    QVERIFY(CountColour(focused, QRect(0, h, code->viewport()->width(), 2), ink) >
            code->viewport()->width() / 2);
    QVERIFY(CountColour(focused, QRect(0, 2 * h - 2, code->viewport()->width(), 2), ink) >
            code->viewport()->width() / 2);
    code->clearFocus();
    const QImage unfocused = Shot(code->viewport());
    QVERIFY(CountColour(unfocused, QRect(0, h, code->viewport()->width(), 2), ink) <
            code->viewport()->width() / 4);
}

void KeyboardTest::enterActsOnTheCurrentRow() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kArrays));
    doc->ToggleBreakpoint(4);
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    // The array's row opens with Enter.
    variables->GetParentFrame()->ActivateFrame();
    int arrayRow = -1;
    for (size_t i = 0; i < variables->GetModel().Rows().size(); ++i)
        if (variables->GetModel().Rows()[i].expandable)
            arrayRow = int(i);
    QVERIFY(arrayRow >= 0);
    const size_t before = variables->GetModel().Rows().size();
    variables->SetCurrentRow(arrayRow);
    Key(variables, Qt::Key_Return);
    QVERIFY(variables->GetModel().Rows()[size_t(arrayRow)].expanded);
    QCOMPARE(variables->GetModel().Rows().size(), before + 3);
    Key(variables, Qt::Key_Space);
    QCOMPARE(variables->GetModel().Rows().size(), before);
    // The outer call is chosen with Enter: its line gets the caret.
    calls->GetParentFrame()->ActivateFrame();
    QCOMPARE(int(calls->GetModel().Rows().size()), 2);
    calls->SetCurrentRow(0);
    Key(calls, Qt::Key_Return);
    QCOMPARE(doc->GetChosenFrame(), 0);
    QCOMPARE(doc->GetEditorView()->GetCaret().line, calls->GetModel().Rows()[0].line - 1);
    doc->GetMachine().Stop();
}

KAVRO_GUI_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
