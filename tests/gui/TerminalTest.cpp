// The terminal as a user works with it: it follows new output while it shows the end and stays
// where the user scrolled otherwise, typing brings the input line back into view, text selected
// with the mouse is copied, and a paste is typed as input.
#include "GuiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>

#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"

using namespace guitest;

namespace {
// A program that reads two integers and prints their sum.
const char* const kSum = "программа\nф32 a := ввод(), b := ввод();\nпечать(a + b)\nконец";

int Bottom(CTerminalView* terminal) {
    return terminal->GetTotalSize().height() - terminal->GetClientRect().height();
}

// Runs the sum program, shows the terminal and waits for the program's first input.
CTerminalView* StartSum(CRunningApp& run) {
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    if (!run.Main().ExecuteCommand(cmd::kRun) || !run.Main().ExecuteCommand(cmd::kTerminal))
        return nullptr;
    CTerminalView* terminal = TerminalView(run);
    return WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }) ? terminal : nullptr;
}

void Flood(CTerminalDoc& doc, int lines) {
    for (int i = 0; i < lines; ++i) {
        doc.AppendOutput(std::to_string(i));
        doc.NewOutputLine();
    }
}
} // namespace

class TerminalTest : public QObject {
    Q_OBJECT

private slots:
    void followsOutputAtTheEndAndStaysWhereScrolled();
    void typingScrollsToTheInputLine();
    void selectedTextIsCopied();
    void aPasteIsTypedAsInput();
    void twoProgramsPromptsStandOnLinesOfTheirOwn();
    void aPasteOfWhatTheTextCannotHoldIsMarkedAndTold();
    void aRunsSeparatorIsAThinDimLine();
};

void TerminalTest::followsOutputAtTheEndAndStaysWhereScrolled() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    Flood(doc, 500);
    QVERIFY(WaitFor([&] { return terminal->GetScrollPosition().y() == Bottom(terminal); }));
    QVERIFY(Bottom(terminal) > 0);
    // Scrolled up, it stays there while more arrives.
    terminal->ScrollToPosition(QPoint(0, 40));
    Flood(doc, 100);
    QVERIFY(WaitFor([&] {
        return terminal->GetTotalSize().height() == 603 * terminal->GetMetrics().tmHeight;
    }));
    Idle(50);
    QCOMPARE(terminal->GetScrollPosition().y(), 40);
    // Back at the end, it follows again.
    terminal->ScrollToPosition(QPoint(0, Bottom(terminal)));
    Flood(doc, 100);
    QVERIFY(WaitFor([&] { return terminal->GetScrollPosition().y() == Bottom(terminal); }));
}

void TerminalTest::typingScrollsToTheInputLine() {
    CRunningApp run;
    CKavroDoc* program = run.ActiveDoc();
    CTerminalView* terminal = StartSum(run);
    QVERIFY(terminal != nullptr);
    Flood(run.App().GetTerminal(), 300);
    QVERIFY(WaitFor([&] { return terminal->GetScrollPosition().y() == Bottom(terminal); }));
    terminal->ScrollToPosition(QPoint(0, 0));
    Type(terminal, QStringLiteral("4"));
    QCOMPARE(terminal->GetScrollPosition().y(), Bottom(terminal));
    Type(terminal, QStringLiteral("\n"));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    Type(terminal, QStringLiteral("5\n"));
    QVERIFY(WaitState(program, VMState::Stopped));
}

void TerminalTest::selectedTextIsCopied() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    doc.AppendOutput("alpha beta");
    doc.NewOutputLine();
    doc.AppendOutput("gamma");
    const TextMetrics& tm = terminal->GetMetrics();
    QVERIFY(WaitFor([&] { return terminal->GetTotalSize().height() == 4 * tm.tmHeight; }));
    terminal->ScrollToPosition(QPoint(0, 0));
    // From column 6 of the greeting's third line (the "beta" of "alpha beta") to column 3 below.
    const QPoint from(6 * tm.tmAveCharWidth, 2 * tm.tmHeight + 2);
    const QPoint to(3 * tm.tmAveCharWidth, 3 * tm.tmHeight + 2);
    QTest::mousePress(terminal->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(terminal->viewport(), to);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(terminal->viewport()->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(terminal->viewport(), &move);
    QTest::mouseRelease(terminal->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(terminal->HasSelection());
    QCOMPARE(QString::fromStdString(terminal->GetSelectedText()), QStringLiteral("beta\r\ngam"));
    terminal->setFocus();
    QVERIFY(run.Main().ExecuteCommand(cmd::kEditCopy));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta\ngam"));
}

void TerminalTest::aPasteIsTypedAsInput() {
    CRunningApp run;
    CKavroDoc* program = run.ActiveDoc();
    CTerminalView* terminal = StartSum(run);
    QVERIFY(terminal != nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("40\n2\n"));
    terminal->setFocus();
    Key(terminal, Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY(WaitState(program, VMState::Stopped));
    QVERIFY(WaitFor([&] {
        return run.App().GetTerminal().ReadLines(
            [](const CTerminalHistory& lines) { return lines[lines.size() - 1] == "42 "; });
    }));
}

// The first program asks and waits; the second's question comes on a line of its own.
void TerminalTest::twoProgramsPromptsStandOnLinesOfTheirOwn() {
    CRunningApp run;
    SetProgram(
        run.ActiveEditor(),
        QString::fromUtf8("программа\nф32 a;\nпечатьмс(стр8 \"Введите первое целое число:\");"
                          "\na := ввод()\nконец"));
    CKavroDoc* first = run.ActiveDoc();
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    CKavroDoc* second = run.ActiveDoc();
    QVERIFY(second != first);
    SetProgram(run.ActiveEditor(),
               QString::fromUtf8("программа\nпечатьмс(стр8 \"Как вас зовут?\")\nконец"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(second, VMState::Stopped));
    const auto last = [&](int fromEnd) {
        return Utf8(run.App().GetTerminal().ReadLines([&](const CTerminalHistory& lines) {
            return lines[lines.size() - 1 - size_t(fromEnd)];
        }));
    };
    QCOMPARE(last(2), std::string("Введите первое целое число: "));
    QVERIFY(last(1).starts_with("—— Kavro2, ")); // the second's run begins
    QCOMPARE(last(0), std::string("Как вас зовут? "));
    first->GetMachine().Stop();
}

// π and the like reach the program as "?", as in a line of input, and the status bar says so.
void TerminalTest::aPasteOfWhatTheTextCannotHoldIsMarkedAndTold() {
    CRunningApp run;
    CKavroDoc* program = run.ActiveDoc();
    CTerminalView* terminal = StartSum(run);
    QVERIFY(terminal != nullptr);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("1\u03C0\n"));
    terminal->setFocus();
    Key(terminal, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().GetInputLine() == "1?"; }));
    QCOMPARE(
        run.Main().statusBar()->currentMessage(),
        QString::fromUtf8("Символов, которых нет в кодировке Windows-1251, заменено на «?»: 1"));
    program->GetMachine().Stop();
}

// The line before a run: its text dimmer than the terminal's, and a rule one pixel high from its
// end to the right edge.
void TerminalTest::aRunsSeparatorIsAThinDimLine() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    doc.BeginRun("Kavro1, 12:00:00");
    doc.AppendOutput("1 2 3");
    doc.UpdateAllViews(nullptr);
    QVERIFY(WaitFor(
        [&] { return terminal->GetTotalSize().height() == 4 * terminal->GetMetrics().tmHeight; }));
    terminal->ScrollToPosition(QPoint(0, 0));
    const QImage image = terminal->viewport()->grab().toImage();
    const TextMetrics& tm = terminal->GetMetrics();
    const int cw = tm.tmAveCharWidth, lh = tm.tmHeight;
    const int length = int(Cp("—— Kavro1, 12:00:00 ——").size());
    const QRect separatorText(0, 2 * lh, length * cw, lh);
    const QRect rule((length + 1) * cw, 2 * lh, image.width() - (length + 1) * cw, lh);
    const QRect output(0, 3 * lh, 5 * cw, lh);
    const QColor dim(120, 120, 120), text(196, 196, 196);
    QVERIFY(CountColour(image, separatorText, dim) > 0);
    QCOMPARE(CountColour(image, separatorText, text), 0);
    QVERIFY(CountColour(image, output, text) > 0);
    // The rule: one row of dim pixels across, black above and below it.
    int ruleRows = 0;
    for (int y = rule.top(); y <= rule.bottom(); ++y)
        ruleRows += CountColour(image, QRect(rule.left(), y, rule.width(), 1), dim) == rule.width();
    QCOMPARE(ruleRows, 1);
    QCOMPARE(CountColour(image, rule, dim), rule.width());
}

KAVRO_GUI_TEST_MAIN(TerminalTest)
#include "TerminalTest.moc"
