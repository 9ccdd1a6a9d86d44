// The code view, the stack view and the terminal view: what they draw, where, and in which
// colours, read from the device context and from the painted pixels.
#include "GuiTestSupport.h"

#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <atomic>

#include "app/CTerminalView.h"
#include "app/CVMCodeView.h"
#include "app/CVMStackView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "platform/CDC.h"
#include "platform/SysColor.h"

using namespace guitest;

namespace {
// Each test starts its own CRunningApp, drives it with menu commands or direct calls on the
// document, then compares what a view shows. Drawn supplies the text records of a view for checks
// of text, place and colour, while Shot supplies the painted pixels. Program runs and terminal
// output reach the views with a delay, so tests of these use WaitState, WaitFor, Idle or
// processEvents before comparing. Where a comparison follows with no wait, the view must already
// be up to date when the call before it returns.
const char* const kSum = "программа\n"
                         "    ф32 а;\n"
                         "    а := 1 + 2;\n"
                         "    печать(а)\n"
                         "конец";

// Looks at the view that is active at this moment, so it must be called right after the command
// that opens the window. The result is null if the active view is of another type.
template <typename View>
View* ActiveViewOf(CRunningApp& run) {
    return dynamic_cast<View*>(run.Main().GetActiveView());
}

// The lock lives until the function ends, so the command number is read while it is held.
int32_t PcOf(CKavroDoc* doc) {
    CVirtualMachine::CViewLock lock(doc->GetMachine());
    return doc->GetMachine().GetPc();
}

// The image covers just the visible part, so a place in the document needs the scroll position
// subtracted to find its pixel. The fixed format lets two images be compared with ==, which also
// looks at the format.
QImage Shot(CScrollView* view) {
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Qt Test runs every private slot as a test of its own. They share no fields, so one can be added,
// moved or run alone without affecting the others.
class ViewsTest : public QObject {
    Q_OBJECT

private slots:
    void codeViewListsTheCommands();
    void codeViewMarksAndScrollsToTheNextCommand();
    void codeViewFollowsARecompile();
    void severalViewsOnOneDocument();
    void stackViewEmpty();
    void stackViewShowsTheTopFirst();
    void stackViewKeepsTheValuesAfterTheRun();
    void terminalPaintsBlackWithTheCaretAtTheStart();
    void terminalCaretFollowsTheFocus();
    void terminalScrollRangeCoversALongLine();
    void terminalIgnoresKeysWhileNoInputWaits();
    void terminalPaintsOnlyWhatShowsButTheSamePixels();
    void terminalOutputArrivesMerged();
    void terminalKeepsTheLatestLinesWhenFull();
    void terminalShowsAProgramsOutput();
};

void ViewsTest::codeViewListsTheCommands() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    QVERIFY(run.Main().ExecuteCommand(cmd::kCodeWindow)); // compiles first
    auto* code = ActiveViewOf<CVMCodeView>(run);
    QVERIFY(code != nullptr);
    QCOMPARE(code->GetTotalSize(), QSize(400, 11 * 20));
    GiveTheWholeArea(run, code);
    const auto drawn = Drawn(code);
    QCOMPARE(int(drawn.size()), 11 * 4);
    const struct {
        int x;
        const char* text;
    } row2[] = {{0, "2"}, {40, "3"}, {80, "LOAD"}, {300, "1"}};
    for (int i = 0; i < 4; ++i) {
        const CTextOutRecord& cell = drawn[size_t(2 * 4 + i)];
        QCOMPARE(cell.x, row2[i].x);
        QCOMPARE(cell.y, 40);
        QCOMPARE(cell.text, std::string(row2[i].text));
    }
    QCOMPARE(Utf8(drawn[3].text), std::string("пусто32"));
    for (const CTextOutRecord& cell : drawn) {
        QVERIFY(cell.opaque);
        QCOMPARE(cell.bkColor, GetSysColor(SysColor::Window)); // no marker while stopped
    }
}

void ViewsTest::codeViewMarksAndScrollsToTheNextCommand() {
    CRunningApp run;
    QString program = QString::fromUtf8("программа\n");
    // The long run of print statements puts the command where the program pauses far below the
    // first screen, so the view has to scroll to show it.
    for (int i = 0; i < 120; ++i)
        program += QString::fromUtf8("    печать(%1);\n").arg(i);
    program += QString::fromUtf8("    печать(0)\nконец");
    SetProgram(run.ActiveEditor(), program);
    CKavroDoc* doc = run.ActiveDoc();
    run.ActiveEditor()->MoveCaret(110, 0, false);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRunToCursor));
    QVERIFY(WaitState(doc, VMState::Paused));
    QVERIFY(run.Main().ExecuteCommand(cmd::kCodeWindow));
    auto* code = ActiveViewOf<CVMCodeView>(run);
    // Brings the views up to date at once, so the checks below need not wait for the poll.
    doc->UpdateAllViews(nullptr);
    const int pc = PcOf(doc);
    // At 20 pixels a row this puts the marked row below y = 6000. Without this check the
    // visibility test could pass in a view that never scrolled.
    QVERIFY(pc > 300);
    const int y = 20 * pc;
    const int sy = code->GetScrollPosition().y();
    // The whole row must show: its top not above the scroll position and its bottom not below the
    // client area.
    QVERIFY(y >= sy && y + 20 <= sy + code->GetClientRect().height());

    const auto drawn = Drawn(code);
    int marked = 0;
    for (const CTextOutRecord& cell : drawn) {
        // Records carry document coordinates even while the view is scrolled, so y is compared
        // without subtracting sy.
        const bool atPc = cell.y == y;
        QCOMPARE(cell.bkColor, atPc ? QColor(0, 192, 0) : GetSysColor(SysColor::Window));
        marked += atPc;
    }
    // The colour comparison in the loop would also pass if the marked row had not been drawn at
    // all. The count proves that its four cells were there.
    QCOMPARE(marked, 4);
    // The pixels: green in the cells of the marked row, not in the gap between two of them.
    const QImage image = Shot(code);
    // Subtracting sy turns the document row into a row of the image. The first strip lies in the
    // cell at x = 0, the second in the empty space before the last column at x = 300.
    QVERIFY(CountColour(image, QRect(0, y - sy, 30, 20), QColor(0, 192, 0)) > 0);
    QCOMPARE(CountColour(image, QRect(250, y - sy, 40, 20), QColor(0, 192, 0)), 0);

    // A step moves the marker and keeps it in sight.
    QVERIFY(run.Main().ExecuteCommand(cmd::kVmStep));
    QVERIFY(WaitState(doc, VMState::Paused));
    // Time for the view to take up the new position before the marker is removed by the stop
    // below.
    Idle(20);
    // The command at the pause does not jump, so one step moves on by exactly one.
    QCOMPARE(PcOf(doc), pc + 1);
    doc->GetMachine().Stop();
    Idle(20); // the poll updates the views: no marker while stopped
    for (const CTextOutRecord& cell : Drawn(code))
        QCOMPARE(cell.bkColor, GetSysColor(SysColor::Window));
}

void ViewsTest::codeViewFollowsARecompile() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    // Fetched before the code window becomes the active view, so the second program still goes
    // into this editor.
    CKavroView* editor = run.ActiveEditor();
    QVERIFY(run.Main().ExecuteCommand(cmd::kCodeWindow));
    auto* code = ActiveViewOf<CVMCodeView>(run);
    QCOMPARE(code->GetTotalSize().height(), 220);
    SetProgram(editor, QString::fromUtf8("программа\n    печать(1)\nконец"));
    // No wait follows, so the open code view must have taken the new commands by the time Compile
    // returns.
    QVERIFY(static_cast<CKavroDoc*>(editor->GetDocument())->Compile(true));
    // The expected height comes from the machine, not from a fixed number. The check that it is
    // below 220 then shows that the second program really is shorter, so an extent left from the
    // first one fails.
    QCOMPARE(code->GetTotalSize().height(),
             20 * static_cast<CKavroDoc*>(editor->GetDocument())->GetMachine().GetCodeCount());
    QVERIFY(code->GetTotalSize().height() < 220);
}

void ViewsTest::severalViewsOnOneDocument() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    QVERIFY(run.Main().ExecuteCommand(cmd::kCodeWindow));
    QVERIFY(run.Main().ExecuteCommand(cmd::kCodeWindow));
    // A successful cast adds 1, so each sum counts the views of one type among all views of the
    // document, the editor included.
    int stacks = 0, codes = 0;
    for (CView* view : doc->GetViews()) {
        stacks += dynamic_cast<CVMStackView*>(view) != nullptr;
        codes += dynamic_cast<CVMCodeView*>(view) != nullptr;
    }
    QCOMPARE(stacks, 2);
    QCOMPARE(codes, 2);
    // The editor's window and the four opened here make five, so the newest one, last in the list,
    // bears the number 5.
    QCOMPARE(run.App().GetFrames(doc).back()->windowTitle(),
             QString::fromUtf8("Kavro1:5 — Коды ВМ"));
}

void ViewsTest::stackViewEmpty() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow)); // no compile
    auto* stack = ActiveViewOf<CVMStackView>(run);
    QVERIFY(stack != nullptr);
    // Opening the stack window for a document that was not compiled must not bring up a message
    // box.
    QVERIFY(run.boxes.shown.empty());
    // The width stays at 100 with no values, while the height follows the count: 0 * 20 = 0.
    QCOMPARE(stack->GetTotalSize(), QSize(100, 0));
    QVERIFY(Drawn(stack).empty());
}

void ViewsTest::stackViewShowsTheTopFirst() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    CKavroDoc* doc = run.ActiveDoc();
    // The first step command just gets the program ready and executes nothing. That is why the
    // first call of step below runs command 0.
    QVERIFY(run.Main().ExecuteCommand(cmd::kVmStep)); // stands before command 0
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    auto* stack = ActiveViewOf<CVMStackView>(run);
    // A failing QVERIFY in here returns from the lambda alone: the failure is recorded, but the
    // test goes on with its next line. The short idle lets the view pick up the change.
    const auto step = [&] {
        QVERIFY(run.Main().ExecuteCommand(cmd::kVmStep));
        QVERIFY(WaitState(doc, VMState::Paused));
        Idle(10);
    };
    step(); // PUSH пусто32
    auto drawn = Drawn(stack);
    // One value on the stack gives two records, its number and its text.
    QCOMPARE(int(drawn.size()), 2);
    QCOMPARE(Utf8(drawn[1].text), std::string("пусто32"));
    // STORE takes the empty value off again, so the two loads after it leave just 1 and 2 on the
    // stack.
    step(); // STORE
    step(); // LOAD 1
    step(); // LOAD 2
    // Two values at 20 pixels a row make 40.
    QCOMPARE(stack->GetTotalSize(), QSize(100, 40));
    drawn = Drawn(stack);
    QCOMPARE(int(drawn.size()), 4);
    // Rows are numbered from the top of the stack: 2 was loaded last and stands in row 0, 1 stands
    // below it in row 1.
    const struct {
        int x, y;
        const char* text;
    } expected[] = {{0, 0, "0"}, {40, 0, "2"}, {0, 20, "1"}, {40, 20, "1"}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(drawn[size_t(i)].x, expected[i].x);
        QCOMPARE(drawn[size_t(i)].y, expected[i].y);
        QCOMPARE(drawn[size_t(i)].text, std::string(expected[i].text));
    }
}

void ViewsTest::stackViewKeepsTheValuesAfterTheRun() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(),
               QString::fromUtf8("программа\n    ф32 а, б;\n    а := 5\nконец"));
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    auto* stack = ActiveViewOf<CVMStackView>(run);
    QVERIFY(doc->Compile(false));
    // The machine is started directly, not through a command, with the stack window already open.
    // The view has to notice the end of the run by itself.
    doc->GetMachine().Start(StepMode::Run, -1);
    QVERIFY(WaitState(doc, VMState::Stopped));
    Idle(20);
    // Declared outside the braces so that the lock is released before the view is asked for its
    // size and its drawing.
    int count;
    {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        // The number of values left is read from the machine, so the test does not depend on how
        // variables are laid out on the stack.
        count = doc->GetMachine().GetStack().GetCount();
    }
    QCOMPARE(stack->GetTotalSize().height(), 20 * count);
    QCOMPARE(int(Drawn(stack).size()), 2 * count);
}

void ViewsTest::terminalPaintsBlackWithTheCaretAtTheStart() {
    CRunningApp run;
    // Removes the greeting, so the caret starts in the first line and nothing but the caret is
    // painted.
    run.App().GetTerminal().OnClearTerminal();
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    terminal->setFocus();
    QVERIFY(terminal->hasFocus());
    QVERIFY(terminal->HasCaret());
    const TextMetrics& tm = terminal->GetMetrics();
    // The caret is a bar three pixels high at the foot of its cell, hence the line height minus 3.
    QCOMPARE(terminal->GetCaretPos(), QPoint(0, tm.tmHeight - 3));
    QCOMPARE(terminal->GetCaretSize(), QSize(tm.tmAveCharWidth, 3));
    const QImage image = Shot(terminal);
    const QRect caret(terminal->GetCaretPos(), terminal->GetCaretSize());
    const int all = image.width() * image.height();
    // The two counts together account for the whole image: white inside the caret, black
    // everywhere else, with no pixel of a third colour.
    QCOMPARE(CountColour(image, image.rect(), Qt::black), all - caret.width() * caret.height());
    QCOMPARE(CountColour(image, caret, Qt::white), caret.width() * caret.height());
}

void ViewsTest::terminalCaretFollowsTheFocus() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    terminal->setFocus();
    QVERIFY(terminal->HasCaret());
    terminal->clearFocus();
    QVERIFY(!terminal->HasCaret());
    // The text arrives while there is no caret. Focus must then create it at the new end of the
    // text, not where it stood before.
    run.App().GetTerminal().AppendOutput("abc");
    terminal->setFocus();
    QVERIFY(terminal->HasCaret());
    const TextMetrics& tm = terminal->GetMetrics();
    QCOMPARE(terminal->GetCaretPos(), QPoint(3 * tm.tmAveCharWidth, 3 * tm.tmHeight - 3));
}

void ViewsTest::terminalScrollRangeCoversALongLine() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    // A single line wider than the window. The width of the extent follows the longest line, here
    // 500 cells.
    doc.AppendOutput(std::string(500, 'x'));
    QVERIFY(WaitFor([&] {
        return terminal->GetTotalSize().width() == 500 * terminal->GetMetrics().tmAveCharWidth;
    }));
    QVERIFY(terminal->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(terminal->GetScrollPosition(), QPoint(0, 0)); // it does not scroll by itself
    for (int i = 0; i < 200; ++i)
        doc.NewOutputLine();
    QVERIFY(WaitFor([&] {
        // Three lines at the start, the third now holding the long text, and 200 new ones make
        // 203.
        return terminal->GetTotalSize().height() == 203 * terminal->GetMetrics().tmHeight;
    }));
    // It followed the lines down, and stayed where it was sideways.
    QCOMPARE(terminal->GetScrollPosition(),
             QPoint(0, 203 * terminal->GetMetrics().tmHeight - terminal->GetClientRect().height()));
    // A clear shrinks the extent again.
    QVERIFY(run.Main().ExecuteCommand(cmd::kClearTerminal));
    // What remains is one empty line without any cells. The width is compared at once, so the
    // command must update the view before it returns.
    QCOMPARE(terminal->GetTotalSize().width(), 0);
}

void ViewsTest::terminalIgnoresKeysWhileNoInputWaits() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    terminal->setFocus();
    const QPoint caret = terminal->GetCaretPos();
    Key(terminal, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Key(terminal, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // No program is running, so neither key may have an effect. The three lines are those of the
    // greeting; an accepted Return would have made a fourth.
    QCOMPARE(run.App().GetTerminal().ReadLines([](const auto& lines) { return lines.size(); }),
             size_t(3));
    QCOMPARE(run.App().GetTerminal().GetTyped(), std::string());
    QCOMPARE(terminal->GetCaretPos(), caret);
}

// The terminal draws only the lines and columns that show; drawing every line in full at the same
// places gives the same pixels.
void ViewsTest::terminalPaintsOnlyWhatShowsButTheSamePixels() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    for (int i = 0; i < 300; ++i) {
        // Line lengths vary from no W at all to 96 * 3 = 288 of them, so at the sideways positions
        // below some lines end before the visible part and others run through it.
        doc.AppendOutput(FromQt(QString::fromUtf8("строка %1 ").arg(i)) +
                         std::string(size_t(i % 97) * 3, 'W'));
        doc.NewOutputLine();
    }
    // The scroll range must include the new lines before the loop below can move to its positions.
    doc.UpdateAllViews(nullptr);
    // The caret would add white pixels that the reference image does not have.
    terminal->clearFocus();
    for (const QPoint scroll : {QPoint(0, 0), QPoint(137, 2000), QPoint(503, 3100)}) {
        terminal->ScrollToPosition(scroll);
        // Read back because the view may stop short of the place asked for. The reference image
        // has to use the position really reached.
        const QPoint at = terminal->GetScrollPosition();
        const QImage shown = Shot(terminal);

        QImage everything(shown.size(), QImage::Format_RGB32);
        everything.fill(Qt::black);
        QPainter painter(&everything);
        // Shifts the painter so that lines can be drawn at their document coordinates and the
        // visible part lands on the image.
        painter.translate(-at);
        // The rectangle reaches far past all lines of the history, so the reference does not
        // depend on which part shows.
        CDC dc(painter, QRect(QPoint(-100000, -100000), QSize(200000, 10000000)), false);
        dc.SelectFont(terminal->GetTerminalFont());
        dc.SetTextColor(QColor(196, 196, 196));
        dc.SetBkColor(Qt::black);
        const TextMetrics& tm = terminal->GetMetrics();
        doc.ReadLines([&](const CTerminalHistory& lines) {
            for (size_t i = 0; i < lines.size(); ++i) {
                dc.TextOut(0, int(i) * tm.tmHeight, lines[i]);
                // The rest of each line is blanked, a glyph reaching past the last cell too.
                dc.FillRect(QRect(int(lines[i].size()) * tm.tmAveCharWidth, int(i) * tm.tmHeight,
                                  100000, tm.tmHeight),
                            CBrush(Qt::black));
            }
            // ReadLines hands back what its callback returns. Nothing is needed here, so the value
            // is ignored.
            return 0;
        });
        // The painter must finish with the image before its pixels are compared.
        painter.end();
        QVERIFY2(shown == everything,
                 qPrintable(QStringLiteral("scrolled to %1,%2").arg(at.x()).arg(at.y())));
    }
}

// A program printing as fast as it can asks for an update on every output; the view gets one
// queued call at a time and takes everything that arrived meanwhile with it.
void ViewsTest::terminalOutputArrivesMerged() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    CTerminalDoc& doc = run.App().GetTerminal();
    // Lets refreshes still due from opening the window run first, so that they are not counted
    // below.
    Idle(20);
    const int before = terminal->GetOutputRefreshes();
    QThread* writer = QThread::create([&doc] {
        for (int i = 0; i < 20000; ++i) {
            doc.AppendOutput("12345 ");
            // A new line after every tenth output gives 20000 / 10 = 2000 lines.
            if (i % 10 == 9)
                doc.NewOutputLine();
        }
    });
    writer->start();
    writer->wait(); // the user-interface thread takes no events meanwhile
    // A QThread must not be destroyed while it runs, so this has to follow the wait.
    delete writer;
    QCoreApplication::processEvents();
    // All 20000 outputs together cost a single refresh.
    QCOMPARE(terminal->GetOutputRefreshes(), before + 1);
    QCOMPARE(terminal->GetTotalSize().height(), (3 + 2000) * terminal->GetMetrics().tmHeight);
    // Once the queued call has run, the next output must queue another. If the pending mark stayed
    // set, the view would never refresh again.
    doc.AppendOutput("x");
    QCoreApplication::processEvents();
    QCOMPARE(terminal->GetOutputRefreshes(), before + 2);
}

// A full history: the oldest lines went, the extent stays at the limit, the top shows the oldest
// line kept and the bottom the latest; clearing leaves nothing of it.
void ViewsTest::terminalKeepsTheLatestLinesWhenFull() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    terminal->clearFocus();
    CTerminalDoc& doc = run.App().GetTerminal();
    const int extra = 50;
    // Two greeting lines, then the numbered ones from the greeting's empty third line on.
    const int printed = int(CTerminalHistory::kMaxLines) + extra;
    for (int i = 0; i < printed; ++i) {
        doc.AppendOutput(std::to_string(i));
        doc.NewOutputLine();
    }
    const int lh = terminal->GetMetrics().tmHeight;
    QVERIFY(WaitFor([&] {
        return terminal->GetTotalSize().height() == int(CTerminalHistory::kMaxLines) * lh;
    }));
    // With extra = 50 the history received 2 greeting lines, kMaxLines + 50 numbers and the empty
    // line at the end, 53 more than it holds. The 53 oldest are the greeting and the numbers 0 to
    // 50, so 51 is on top: 50 + 3 - 2.
    const int firstKept = extra + 3 - 2;
    terminal->ScrollToPosition(QPoint(0, 0)); // it followed the output to the end
    QCOMPARE(Drawn(terminal).front().text, std::to_string(firstKept));
    // Asks for a place past the last possible one, which leaves the view at the very end.
    terminal->ScrollToPosition(QPoint(0, terminal->GetTotalSize().height()));
    const auto bottom = Drawn(terminal);
    // The last line is empty, so the latest number is searched for among the records instead of
    // being expected in the final one.
    QVERIFY(std::any_of(bottom.begin(), bottom.end(), [&](const CTextOutRecord& record) {
        return record.text == std::to_string(printed - 1);
    }));
    // More output moves every line up.
    terminal->ScrollToPosition(QPoint(0, 0));
    doc.AppendOutput("x");
    doc.NewOutputLine();
    // The view stays at the top while one more line drops out, so number 52 takes the place of 51
    // there.
    QVERIFY(WaitFor([&] { return Drawn(terminal).front().text == std::to_string(firstKept + 1); }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kClearTerminal));
    // A cleared terminal still has one empty line, the one where output continues.
    QCOMPARE(terminal->GetTotalSize().height(), lh);
    QCOMPARE(doc.ReadLines([](const CTerminalHistory& lines) { return lines.GetBytes(); }),
             size_t(0));
}

void ViewsTest::terminalShowsAProgramsOutput() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    CTerminalView* terminal = TerminalView(run);
    QVERIFY(WaitFor([&] {
        const auto drawn = Drawn(terminal);
        return drawn.size() == 4 && Utf8(drawn[2].text).starts_with("—— Kavro1, ") &&
               drawn[3].text.starts_with("3 ");
    }));
    // Hidden and shown again: the same text.
    terminal->GetParentFrame()->close();
    QVERIFY(terminal->GetParentFrame()->isHidden());
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    QCOMPARE(Drawn(terminal)[3].text.substr(0, 2), std::string("3 "));
}

KAVRO_GUI_TEST_MAIN(ViewsTest)
#include "ViewsTest.moc"
