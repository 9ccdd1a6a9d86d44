// The debugger that teaches, in the IDE: the values beside the lines (Вид → "Значения на полях"),
// the steps back (Ctrl+F11, Shift+F8, the code window's menu) with the terminal keeping what was
// printed and marking where the program stands, the text checked half a second after typing stops
// (a wavy line, the status bar, a tooltip, no box), and a paused program's values under the
// pointer.
#include "GuiTestSupport.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolTip>

#include "app/CVMCodeView.h"
#include "app/CVariablesView.h"
#include "document/CLineValues.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "platform/ReadableColour.h"

using namespace guitest;

namespace {
const char* const kProgram = "программа\n"                    // 1
                             "ф32 s := 0, i;\n"               // 2
                             "для i от 1 до 4 цикл\n"         // 3
                             "    s := s + i;\n"              // 4
                             "    печать(s)\n"                // 5
                             "повторить;\n"                   // 6
                             "если s > 5 то печатькс() все\n" // 7
                             "конец";                         // 8

int32_t PausedLine(CKavroDoc* doc) {
    return doc->GetPausedLine();
}

// The texts the editor draws right of line `line` (0-based), joined.
QString DrawnBeside(CKavroView* editor, int line) {
    const int lh = editor->GetLineHeight();
    const int lineEnd = int(editor->GetBuffer().GetLine(line).size()) * editor->GetCharWidth();
    QString text;
    for (const CTextOutRecord& record : Drawn(editor))
        if (record.y == line * lh && record.x > lineEnd)
            text += (record.unicode.isEmpty() ? ToQt(record.text) : record.unicode) + "|";
    return text;
}

void Settle(CKavroDoc* doc) {
    QVERIFY(WaitFor([&] { return doc->GetMachine().IsAtRest(); }));
    Idle();
}

// The place of a character of the editor's text in its viewport, at the middle of its cell.
QPoint PointOf(CKavroView* editor, int line, int column) {
    const QPoint scroll = editor->GetScrollPosition();
    return {column * editor->GetCharWidth() + editor->GetCharWidth() / 2 - scroll.x(),
            line * editor->GetLineHeight() + editor->GetLineHeight() / 2 - scroll.y()};
}
} // namespace

class TeachingDebuggerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { CKavroDoc::ShowLineValues(false); }
    void cleanup() { CKavroDoc::ShowLineValues(false); }

    void valuesStandBesideTheLinesAfterARun();
    void valuesFollowTheStepsAndGoWhenTheTextChanges();
    void theChoiceIsAMenuItemWithACheck();
    void aStepBackReturnsTheMarksAndTheVariables();
    void oneCommandBackFromTheCodeWindow();
    void theTerminalKeepsWhatWasPrintedAndMarksThePlace();
    void anErrorIsMarkedHalfASecondAfterTyping();
    void noCheckWhileTheProgramRunsOrIsPaused();
    void theValueOfANameUnderThePointer();
};

void TeachingDebuggerTest::valuesStandBesideTheLinesAfterARun() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    CKavroDoc::ShowLineValues(true);
    SetProgram(editor, QString::fromUtf8(kProgram));
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Settle(doc);
    QCOMPARE(DrawnBeside(editor, 3), QString::fromUtf8("s = 10|×4|"));
    QCOMPARE(DrawnBeside(editor, 2), QString::fromUtf8("i = 5|×5|"));
    QCOMPARE(DrawnBeside(editor, 6), QString::fromUtf8("да|"));
    QCOMPARE(DrawnBeside(editor, 4), QString()); // a call's result is nobody's value
    // Out of the way of the text: a few columns after its end.
    const int lh = editor->GetLineHeight();
    for (const CTextOutRecord& record : Drawn(editor))
        if (record.y == 3 * lh && ToQt(record.text) == QString::fromUtf8("s = 10"))
            QCOMPARE(record.x,
                     (int(editor->GetBuffer().GetLine(3).size()) + CKavroView::kValueGap) *
                         editor->GetCharWidth());
    QVERIFY(run.boxes.shown.empty());
}

void TeachingDebuggerTest::valuesFollowTheStepsAndGoWhenTheTextChanges() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    CKavroDoc::ShowLineValues(true);
    SetProgram(editor, QString::fromUtf8(kProgram));
    for (int i = 0; i < 4; ++i) { // 2, 3, 4, 5
        Key(editor, Qt::Key_F10);
        QVERIFY(WaitState(doc, VMState::Paused));
        Settle(doc);
    }
    QCOMPARE(PausedLine(doc), 5);
    QCOMPARE(DrawnBeside(editor, 3), QString::fromUtf8("s = 1|"));
    QCOMPARE(DrawnBeside(editor, 2), QString::fromUtf8("i = 1|"));
    Key(editor, Qt::Key_F11, Qt::ControlModifier); // back before s := s + i
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 4; }));
    Settle(doc);
    QCOMPARE(DrawnBeside(editor, 3), QString());
    QCOMPARE(DrawnBeside(editor, 2), QString::fromUtf8("i = 1|"));
    // An edit leaves nothing beside the lines: they would stand beside others.
    editor->MoveCaret(7, 0, false);
    Type(editor, QStringLiteral(" "));
    QCOMPARE(DrawnBeside(editor, 2), QString());
    QVERIFY(doc->GetLineValues() != nullptr && doc->GetLineValues()->IsEmpty());
}

void TeachingDebuggerTest::theChoiceIsAMenuItemWithACheck() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(!run.Main().QueryCommand(cmd::kViewLineValues).checked);
    QVERIFY(doc->GetLineValues() == nullptr);
    QVERIFY(run.Main().ExecuteCommand(cmd::kViewLineValues));
    QVERIFY(run.Main().QueryCommand(cmd::kViewLineValues).checked);
    QVERIFY(doc->GetMachine().IsRecordingValues());
    QVERIFY(QSettings().value(QStringLiteral("Settings/LineValues")).toBool());
    QVERIFY(run.Main().ExecuteCommand(cmd::kViewLineValues));
    QVERIFY(!doc->GetMachine().IsRecordingValues());
    QVERIFY(doc->GetLineValues() == nullptr);
}

void TeachingDebuggerTest::aStepBackReturnsTheMarksAndTheVariables() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    QVERIFY(variables != nullptr && code != nullptr);
    editor->GetParentFrame()->ActivateFrame();
    QVERIFY(!run.Main().QueryCommand(cmd::kStepBack).enabled); // nothing ran yet
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitState(doc, VMState::Paused));
    Settle(doc);
    QVERIFY(!run.Main().QueryCommand(cmd::kStepBack).enabled); // at the start: nothing behind
    std::vector<int32_t> lines;
    std::vector<uint64_t> pcs;
    for (int i = 0; i < 5; ++i) {
        Key(editor, Qt::Key_F10);
        QVERIFY(WaitState(doc, VMState::Paused));
        Settle(doc);
        lines.push_back(PausedLine(doc));
        pcs.push_back(uint64_t(doc->GetMachine().GetPc()));
    }
    QCOMPARE(lines, (std::vector<int32_t>{3, 4, 5, 3, 4}));
    QVERIFY(run.Main().QueryCommand(cmd::kStepBack).enabled);
    const auto valueOfS = [&] {
        for (const CVariableRow& row : variables->GetModel().Rows())
            if (row.name == "s")
                return ToQt(row.value);
        return QString();
    };
    QCOMPARE(valueOfS(), QStringLiteral("1"));
    Key(editor, Qt::Key_F11, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 3; }));
    Settle(doc);
    QCOMPARE(uint64_t(doc->GetMachine().GetPc()), pcs[3]);
    QCOMPARE(valueOfS(), QStringLiteral("1"));
    Key(editor, Qt::Key_F11, Qt::ControlModifier);
    Key(editor, Qt::Key_F11, Qt::ControlModifier); // queued behind the first
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 4 && doc->GetMachine().IsAtRest(); }));
    Settle(doc);
    QCOMPARE(valueOfS(), QStringLiteral("0"));
    // The code window marks the command the program goes on with, scrolled into sight.
    const QColor marker = Separated(QColor(0, 192, 0), DefaultTextColour());
    bool marked = false;
    for (const CTextOutRecord& record : Drawn(code))
        marked = marked || (record.bkColor == marker &&
                            record.text == std::to_string(doc->GetMachine().GetPc()));
    QVERIFY(marked);
    // Forward again: the same places.
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 5 && doc->GetMachine().IsAtRest(); }));
    Settle(doc);
    QCOMPARE(valueOfS(), QStringLiteral("1"));
    QVERIFY(run.boxes.shown.empty());
}

void TeachingDebuggerTest::oneCommandBackFromTheCodeWindow() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    auto* code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    QVERIFY(code != nullptr);
    Key(code, Qt::Key_F8);
    QVERIFY(WaitState(doc, VMState::Paused));
    for (int i = 0; i < 3; ++i) {
        Key(code, Qt::Key_F8);
        QVERIFY(WaitFor([&] { return doc->GetMachine().GetPc() == i + 1; }));
        Settle(doc);
    }
    Key(code, Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(WaitFor([&] { return doc->GetMachine().GetPc() == 2; }));
    Settle(doc);
    QCOMPARE(doc->GetMachine().GetPosition(), uint64_t(2));
    // Its menu steps one command either way, enabled as the program menu's items are.
    // The menu goes when it closes: what it showed is taken while it is open.
    bool shown = false;
    QStringList texts;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu != nullptr && menu->isVisible()) {
                shown = true;
                for (QAction* action : menu->actions())
                    texts << action->text() + (action->isEnabled() ? "" : " (off)");
                menu->close();
            }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                code->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(code->viewport(), &menuEvent);
    QVERIFY(shown);
    QCOMPARE(texts, Utf8Lines({"Шаг виртуальной &машины\tF8", "Шаг ВМ &назад\tShift+F8"}));
}

void TeachingDebuggerTest::theTerminalKeepsWhatWasPrintedAndMarksThePlace() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    for (int i = 0; i < 8; ++i) { // 2 3 4 5 3 4 5 3: "1 3 " printed
        Key(editor, Qt::Key_F10);
        QVERIFY(WaitState(doc, VMState::Paused));
        Settle(doc);
    }
    CTerminalDoc& terminal = run.App().GetTerminal();
    const auto lastLine = [&] {
        return terminal.ReadLines([](const CTerminalHistory& lines) { return lines.back(); });
    };
    QCOMPARE(lastLine(), std::string("1 3 "));
    QVERIFY(!terminal.GetProgramMark());
    editor->GetParentFrame()->ActivateFrame();
    Key(editor, Qt::Key_F11, Qt::ControlModifier); // to line 5 of the second pass, before "3 "
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 5 && doc->GetMachine().IsAtRest(); }));
    Settle(doc);
    QCOMPARE(lastLine(), std::string("1 3 ")); // nothing taken away
    const std::optional<CTerminalMark> mark = terminal.GetProgramMark();
    QVERIFY(mark);
    QCOMPARE(mark->from.column, size_t(2));
    QCOMPARE(mark->to.column, size_t(4));
    QCOMPARE(mark->from.line, mark->to.line);
    // The view dims what comes after the mark.
    CTerminalView* view = TerminalView(run);
    bool dimmed = false;
    for (const CTextOutRecord& record : Drawn(view))
        dimmed = dimmed || (record.text == "3 " && record.textColor == QColor(100, 100, 100));
    QVERIFY(dimmed);
    // On past the mark, nothing is printed twice, and the mark goes.
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitFor([&] { return PausedLine(doc) == 3 && doc->GetMachine().IsAtRest(); }));
    Settle(doc);
    QCOMPARE(lastLine(), std::string("1 3 "));
    QVERIFY(!terminal.GetProgramMark());
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Idle();
    QCOMPARE(
        terminal.ReadLines([](const CTerminalHistory& lines) { return lines[lines.size() - 2]; }),
        std::string("1 3 6 10 "));
}

void TeachingDebuggerTest::anErrorIsMarkedHalfASecondAfterTyping() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    editor->MoveCaret(3, 14, false); // before the ";" of "s := s + i;" on line 4
    Type(editor, QStringLiteral(" +"));
    QVERIFY(!doc->GetLiveError()); // not while typing
    Idle(200);
    QVERIFY(!doc->GetLiveError());
    QVERIFY(WaitFor([&] { return doc->GetLiveError().has_value(); }, 3000));
    const CLiveError error = *doc->GetLiveError();
    QCOMPARE(error.line, 3);
    QCOMPARE(error.column, 16); // under the ";" the rule gave up at, not after it
    QCOMPARE(error.length, 1);
    QCOMPARE(ToQt(error.message), QString::fromUtf8("Ожидалось первичное"));
    run.Main().OnIdleUpdate();
    QVERIFY(run.Main().GetCheckPaneText().contains(QString::fromUtf8("Ожидалось первичное")));
    QVERIFY(run.Main().GetCheckPaneText().startsWith(QString::fromUtf8("Строка 4, столбец")));
    QVERIFY(run.boxes.shown.empty()); // no box
    // The wavy line under it, and its message over it.
    QImage image(editor->viewport()->size(), QImage::Format_RGB32);
    editor->viewport()->render(&image);
    const QPoint at = PointOf(editor, error.line, error.column);
    const QRect under(at.x() - editor->GetCharWidth(), at.y(), editor->GetCharWidth() * 3,
                      editor->GetLineHeight());
    int reddish = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    QVERIFY(reddish > 0);
    QCOMPARE(editor->TipAt(at), QString::fromUtf8("Ожидалось первичное"));
    // In a narrow window, where the other panes just fit, the pane gives way: its text cut
    // short, whole in its tooltip, and no pane drawn over another.
    run.Main().resize(850, run.Main().height());
    run.Main().OnIdleUpdate();
    Idle();
    const QLabel* pane = run.Main().GetCheckPaneLabel();
    QVERIFY(pane->text().endsWith(QChar(0x2026)));
    QCOMPARE(pane->toolTip(), run.Main().GetCheckPaneText());
    QList<QRect> places;
    for (const QLabel* label : run.Main().statusBar()->findChildren<QLabel*>())
        if (label->isVisible() && label->parentWidget() == run.Main().statusBar())
            places << label->geometry();
    for (qsizetype i = 0; i < places.size(); ++i)
        for (qsizetype j = i + 1; j < places.size(); ++j)
            QVERIFY2(!places[i].intersects(places[j]), "status bar panes overlap");
    // Fixed: the mark and the pane go.
    Key(editor, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QVERIFY(WaitFor([&] { return !doc->GetLiveError(); }, 3000));
    run.Main().OnIdleUpdate();
    QCOMPARE(run.Main().GetCheckPaneText(), QString());
}

void TeachingDebuggerTest::noCheckWhileTheProgramRunsOrIsPaused() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    Key(editor, Qt::Key_F10);
    QVERIFY(WaitState(doc, VMState::Paused));
    editor->MoveCaret(3, 16, false);
    Type(editor, QStringLiteral(" +"));
    Idle(900);
    QVERIFY(!doc->IsLiveCheckPending());
    QVERIFY(!doc->GetLiveError());
    doc->GetMachine().Stop();
    QVERIFY(WaitState(doc, VMState::Stopped));
    // Once it stopped, the text it changed meanwhile is checked.
    QVERIFY(WaitFor([&] { return doc->GetLiveError().has_value(); }, 3000));
}

void TeachingDebuggerTest::theValueOfANameUnderThePointer() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(editor, QString::fromUtf8(kProgram));
    const QPoint overS = PointOf(editor, 3, 4); // the "s" of "s := s + i"
    QCOMPARE(editor->TipAt(overS), QString());  // not running: nothing
    doc->ToggleBreakpoint(4);
    Key(editor, Qt::Key_F5);
    QVERIFY(WaitState(doc, VMState::Paused));
    Settle(doc);
    Key(editor, Qt::Key_F5); // the second pass
    QVERIFY(WaitFor([&] {
        return doc->GetMachine().GetState() == VMState::Paused && doc->GetMachine().IsAtRest();
    }));
    Idle();
    QCOMPARE(editor->TipAt(overS), QStringLiteral("s = 3"));
    QCOMPARE(editor->TipAt(PointOf(editor, 2, 4)), QStringLiteral("i = 2")); // in "для i"
    QCOMPARE(editor->TipAt(PointOf(editor, 2, 0)), QString());               // a keyword
    QCOMPARE(editor->TipAt(PointOf(editor, 4, 6)), QString()); // "печать": no variable
    // A tooltip event shows it.
    QHelpEvent help(QEvent::ToolTip, overS, editor->viewport()->mapToGlobal(overS));
    QApplication::sendEvent(editor->viewport(), &help);
    QVERIFY(WaitFor([] { return QToolTip::isVisible(); }, 2000));
    QCOMPARE(QToolTip::text(), QStringLiteral("s = 3"));
    QToolTip::hideText();
}

KAVRO_GUI_TEST_MAIN(TeachingDebuggerTest)
#include "TeachingDebuggerTest.moc"
