// The zoom of every pane: Ctrl++, Ctrl+-, Ctrl+0, Ctrl and the wheel, and Вид → Масштаб act on
// the pane that has the keys; one zoom serves every pane unless the user parts them; the zoom is
// kept for the next start. Whatever measures text follows: lines, columns, the caret, the mouse,
// the margin, the scroll extents, the rows of the debugging windows and the help; the printed
// page keeps the font's own size.
#include "GuiTestSupport.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QTextBrowser>
#include <QWheelEvent>

#include "app/CCallsView.h"
#include "app/CTaskDesk.h"
#include "app/CTaskDoc.h"
#include "app/CTaskView.h"
#include "app/CVMCodeView.h"
#include "app/CVMStackView.h"
#include "app/CVariablesView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CLineNumberMargin.h"
#include "help/CHelpViewer.h"
#include "platform/CZoom.h"
#include "platform/FixedFont.h"

using namespace guitest;

namespace {
const char* const kPaused = "программа\n"
                            "    ф32 s := 0;\n"
                            "    процедура f = проц (ф32 n)\n"
                            "    начало\n"
                            "        s := s + n\n"
                            "    конец;\n"
                            "    f(2);\n"
                            "    печать(s)\n"
                            "конец";

// A notch of the wheel over the widget, with Ctrl held or not.
void Wheel(QWidget* target, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The height of one line or row that a view measures its text by.
int Step(CScrollView* view) {
    if (auto* editor = dynamic_cast<CKavroView*>(view))
        return editor->GetLineHeight();
    if (auto* terminal = dynamic_cast<CTerminalView*>(view))
        return terminal->GetMetrics().tmHeight;
    if (auto* rows = dynamic_cast<CRowListView*>(view))
        return rows->RowHeight();
    return 0;
}

// Every kind of pane of a paused program, each in a window of its own.
struct CPanes {
    explicit CPanes(CRunningApp& run) {
        doc = run.ActiveDoc();
        editor = run.ActiveEditor();
        SetProgram(editor, QString::fromUtf8(kPaused));
        doc->ToggleBreakpoint(4);
        code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
        stack = OpenWindow<CVMStackView>(run, doc, cmd::kStackWindow);
        variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
        calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
        run.Main().ExecuteCommand(cmd::kRun);
        paused = WaitState(doc, VMState::Paused);
        Idle();
        terminal = TerminalView(run);
    }
    std::vector<std::pair<const char*, CScrollView*>> All() const {
        return {{"editor", editor}, {"terminal", terminal},   {"code", code},
                {"stack", stack},   {"variables", variables}, {"calls", calls}};
    }
    CKavroDoc* doc;
    CKavroView* editor;
    CTerminalView* terminal = nullptr;
    CVMCodeView* code;
    CVMStackView* stack;
    CVariablesView* variables;
    CCallsView* calls;
    bool paused = false;
};
} // namespace

class ZoomTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        CZoom::SetShared(true);
        CZoom::Reset(ZoomPane::Editor);
    }
    void keysZoomEveryPaneTogether_data();
    void keysZoomEveryPaneTogether();
    void wheelZoomsThePaneUnderIt();
    void theMenuHasTheSameCommands();
    void partedPanesZoomAlone();
    void theZoomIsKeptForTheNextStart();
    void zoomStopsAtItsEnds();
    void theEditorMeasuresByTheZoomedFont();
    void theTerminalMeasuresByTheZoomedFont();
    void theRowsOfTheDebuggingWindowsGrow();
    void theHelpZooms();
    void theTaskWindowsZoom();
    void printingKeepsTheFontsOwnSize();
};

void ZoomTest::keysZoomEveryPaneTogether_data() {
    QTest::addColumn<int>("pane");
    for (int i = 0; i < 6; ++i)
        QTest::newRow(std::array{"editor", "terminal", "code", "stack", "variables", "calls"}[i])
            << i;
}

// Ctrl++ in any pane zooms them all; Ctrl+- and Ctrl+0 go back.
void ZoomTest::keysZoomEveryPaneTogether() {
    QFETCH(int, pane);
    CRunningApp run;
    CPanes panes(run);
    QVERIFY(panes.paused);
    const auto all = panes.All();
    CScrollView* target = all[size_t(pane)].second;
    target->GetParentFrame()->ActivateFrame();
    std::vector<int> before;
    for (const auto& [name, view] : all)
        before.push_back(Step(view));
    Key(target, Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+"));
    Key(target, Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("="));
    QCOMPARE(target->GetZoomPercent(), 125);
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& [name, view] = all[i];
        QVERIFY2(view->GetZoomPercent() == 125, name);
        // A line of 125 % of the height, give or take the font's rounding.
        QVERIFY2(std::abs(Step(view) - before[i] * 5 / 4) <= 1, name);
    }
    Key(target, Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    QCOMPARE(target->GetZoomPercent(), 110);
    Key(target, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    for (size_t i = 0; i < all.size(); ++i)
        QCOMPARE(Step(all[i].second), before[i]);
    panes.doc->GetMachine().Stop();
}

// Ctrl and the wheel zoom; the wheel alone scrolls as before.
void ZoomTest::wheelZoomsThePaneUnderIt() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    SetLines(editor, lines);
    Wheel(editor->viewport(), -1, Qt::NoModifier);
    QVERIFY(editor->GetScrollPosition().y() > 0);
    QCOMPARE(editor->GetZoomPercent(), 100);
    Wheel(editor->viewport(), 2);
    QCOMPARE(editor->GetZoomPercent(), 125);
    Wheel(editor->viewport(), -1);
    QCOMPARE(editor->GetZoomPercent(), 110);
    // Over the margin too.
    Wheel(editor->GetMargin(), 1);
    QCOMPARE(editor->GetZoomPercent(), 125);
    // And in the terminal.
    run.Main().ExecuteCommand(cmd::kTerminal);
    Wheel(TerminalView(run)->viewport(), 1);
    QCOMPARE(TerminalView(run)->GetZoomPercent(), 150);
    QCOMPARE(editor->GetZoomPercent(), 150);
}

void ZoomTest::theMenuHasTheSameCommands() {
    CRunningApp run;
    for (const int id : {cmd::kZoomIn, cmd::kZoomOut, cmd::kZoomNormal, cmd::kZoomShared}) {
        QAction* action = run.Main().GetCommandAction(id);
        QVERIFY(action != nullptr);
        bool inViewMenu = false;
        for (QObject* owner : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                inViewMenu = inViewMenu || menu->title() == QString::fromUtf8("&Масштаб");
        QVERIFY(inViewMenu);
    }
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomIn));
    QCOMPARE(run.ActiveEditor()->GetZoomPercent(), 110);
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomNormal));
    QCOMPARE(run.ActiveEditor()->GetZoomPercent(), 100);
    QVERIFY(run.Main().QueryCommand(cmd::kZoomShared).checked);
}

// With the zoom parted, each kind of pane keeps its own.
void ZoomTest::partedPanesZoomAlone() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomIn)); // 110 for all
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomShared));
    QVERIFY(!run.Main().QueryCommand(cmd::kZoomShared).checked);
    Key(editor, Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+"));
    QCOMPARE(editor->GetZoomPercent(), 125);
    run.Main().ExecuteCommand(cmd::kTerminal);
    QCOMPARE(TerminalView(run)->GetZoomPercent(), 110);
    Key(TerminalView(run), Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    QCOMPARE(TerminalView(run)->GetZoomPercent(), 100);
    QCOMPARE(editor->GetZoomPercent(), 125);
    // Together again: one zoom.
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomShared));
    QCOMPARE(editor->GetZoomPercent(), TerminalView(run)->GetZoomPercent());
}

void ZoomTest::theZoomIsKeptForTheNextStart() {
    {
        CRunningApp run;
        QVERIFY(run.Main().ExecuteCommand(cmd::kZoomIn));
        QVERIFY(run.Main().ExecuteCommand(cmd::kZoomIn));
        QCOMPARE(run.ActiveEditor()->GetZoomPercent(), 125);
    }
    QCOMPARE(QSettings().value(QStringLiteral("Settings/Zoom")).toInt(), 125);
    CZoom::Load();
    QCOMPARE(CZoom::Percent(ZoomPane::Editor), 125);
    CRunningApp again({}, true);
    QCOMPARE(again.ActiveEditor()->GetZoomPercent(), 125);
    const int zoomedHeight = again.ActiveEditor()->GetLineHeight();
    QVERIFY(zoomedHeight >= kDefaultFixedFontPixels * 5 / 4);
}

void ZoomTest::zoomStopsAtItsEnds() {
    CRunningApp run;
    for (int i = 0; i < 30; ++i)
        run.Main().ExecuteCommand(cmd::kZoomIn);
    QCOMPARE(run.ActiveEditor()->GetZoomPercent(), CZoom::kSteps.back());
    QVERIFY(!run.Main().QueryCommand(cmd::kZoomIn).enabled);
    for (int i = 0; i < 30; ++i)
        run.Main().ExecuteCommand(cmd::kZoomOut);
    QCOMPARE(run.ActiveEditor()->GetZoomPercent(), CZoom::kSteps.front());
    QVERIFY(!run.Main().QueryCommand(cmd::kZoomOut).enabled);
}

// At 200 % a character's cell is where the font draws it, a click lands on its column, the
// caret is a line high, the margin and the scroll extents are measured by the new font.
void ZoomTest::theEditorMeasuresByTheZoomedFont() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetLines(editor, Utf8Lines({"программа", "    печать(\"Ж\" + \"щ\") % 0123456789 абвгдежз"}));
    const int lh = editor->GetLineHeight();
    const int cw = editor->GetCharWidth();
    const int marginWidth = editor->GetMargin()->width();
    editor->setFocus();
    QTRY_VERIFY(editor->HasCaret());
    CZoom::Set(ZoomPane::Editor, 200);
    QVERIFY(std::abs(editor->GetLineHeight() - 2 * lh) <= 2);
    QVERIFY(std::abs(editor->GetCharWidth() - 2 * cw) <= 2);
    QCOMPARE(editor->GetFont().pixelSize(), 2 * kDefaultFixedFontPixels);
    // Whole-pixel columns: the font's own advance over a long run is the cells' width.
    const QFontMetricsF metrics(editor->GetFont());
    QCOMPARE(metrics.horizontalAdvance(QString(60, QChar(u'Ж'))), 60.0 * editor->GetCharWidth());
    QCOMPARE(editor->GetCaretSize(), QSize(4, editor->GetLineHeight()));
    QVERIFY(editor->GetMargin()->width() > marginWidth * 3 / 2);
    QCOMPARE(editor->GetTotalSize(),
             QSize(int(LinesOf(editor)[1].size() + 1) * editor->GetCharWidth(),
                   2 * editor->GetLineHeight()));
    // A click in the middle of column 7 of the second line.
    const QPoint click(7 * editor->GetCharWidth() + editor->GetCharWidth() / 4,
                       editor->GetLineHeight() + editor->GetLineHeight() / 2);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    QCOMPARE(editor->GetCaret(), (TextPos{1, 7}));
    QCOMPARE(editor->GetCaretPos(), QPoint(7 * editor->GetCharWidth(), editor->GetLineHeight()));
    // The selection's cells are painted in the highlight, the others not.
    editor->MoveCaret(1, 4, false);
    editor->MoveCaret(1, 10, true);
    editor->clearFocus();
    const QImage image = editor->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor highlight = GetSysColor(SysColor::Highlight);
    const int y = editor->GetLineHeight() + editor->GetLineHeight() / 2;
    QCOMPARE(image.pixelColor(4 * editor->GetCharWidth() + 1, y).rgb(), highlight.rgb());
    QCOMPARE(image.pixelColor(10 * editor->GetCharWidth() - 2, y).rgb(), highlight.rgb());
    QVERIFY(image.pixelColor(10 * editor->GetCharWidth() + 2, y).rgb() != highlight.rgb());
    QVERIFY(image.pixelColor(4 * editor->GetCharWidth() - 2, y).rgb() != highlight.rgb());
}

void ZoomTest::theTerminalMeasuresByTheZoomedFont() {
    CRunningApp run;
    const QFont editorFont = run.ActiveEditor()->GetFont();
    run.Main().ExecuteCommand(cmd::kTerminal);
    CTerminalView* terminal = TerminalView(run);
    QTRY_VERIFY(terminal->HasCaret());
    const int lh = terminal->GetMetrics().tmHeight;
    // The terminal draws in the editor's face, not a smaller one of its own.
    QCOMPARE(terminal->GetTerminalFont().family(), editorFont.family());
    QCOMPARE(terminal->GetTerminalFont().pixelSize(), kDefaultFixedFontPixels);
    CZoom::Set(ZoomPane::Terminal, 200);
    QVERIFY(std::abs(terminal->GetMetrics().tmHeight - 2 * lh) <= 2);
    QCOMPARE(terminal->GetCaretSize(),
             QSize(terminal->GetMetrics().tmAveCharWidth, 2 * CTerminalView::kCaretHeight));
    const int lines =
        run.App().GetTerminal().ReadLines([](const auto& l) { return int(l.size()); });
    QCOMPARE(terminal->GetTotalSize().height(), lines * terminal->GetMetrics().tmHeight);
    QCOMPARE(terminal->GetCaretPos().y(), lines * terminal->GetMetrics().tmHeight -
                                              2 * CTerminalView::kCaretHeight -
                                              terminal->GetScrollPosition().y());
}

void ZoomTest::theRowsOfTheDebuggingWindowsGrow() {
    CRunningApp run;
    CPanes panes(run);
    QVERIFY(panes.paused);
    const int commands = panes.doc->GetMachine().GetCodeCount();
    QCOMPARE(panes.code->GetTotalSize(), QSize(400, 20 * commands));
    const QFont font = panes.code->font();
    CZoom::Set(ZoomPane::Code, 150);
    QCOMPARE(panes.code->GetTotalSize(), QSize(600, 30 * commands));
    QVERIFY(panes.code->font().pointSizeF() > font.pointSizeF() * 1.4);
    // The columns stand where the zoom puts them.
    const std::vector<CTextOutRecord> drawn = Drawn(panes.code);
    QVERIFY(!drawn.empty());
    QCOMPARE(drawn[1].x, 60);
    QCOMPARE(drawn[2].x, 120);
    QCOMPARE(drawn[3].x, 450);
    QCOMPARE(drawn[4].y - drawn[0].y, 30);
    for (CRowListView* view :
         {static_cast<CRowListView*>(panes.stack), static_cast<CRowListView*>(panes.variables),
          static_cast<CRowListView*>(panes.calls)}) {
        QCOMPARE(view->RowHeight(), 30);
        QCOMPARE(view->GetTotalSize().height() % 30, 0);
    }
    panes.doc->GetMachine().Stop();
}

// The help's text and lists zoom with the IDE; Ctrl and the wheel over its text zoom it, and
// Ctrl++ in its window.
void ZoomTest::theHelpZooms() {
    CRunningApp run;
    CHelpViewer::WinHelp(&run.Main(), "kvr.hlp", HelpCommand::Finder, "");
    CHelpViewer* help = CHelpViewer::Instance();
    QVERIFY(help != nullptr);
    auto* text = help->findChild<QTextBrowser*>(QStringLiteral("text"));
    QVERIFY(text != nullptr);
    const qreal before = text->font().pointSizeF();
    Wheel(text->viewport(), 1);
    QCOMPARE(CZoom::Percent(ZoomPane::Help), 110);
    QVERIFY(text->font().pointSizeF() > before * 1.05);
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(text, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(CZoom::Percent(ZoomPane::Help), 100);
    QCOMPARE(text->font().pointSizeF(), before);
    delete help;
}

// The task's statement zooms with the IDE: Ctrl and the wheel over it, and Ctrl++ while it has
// the keys; parted, its zoom is its own.
void ZoomTest::theTaskWindowsZoom() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    run.fileAnswers.push_back(
        PathFromQt(QStringLiteral(KAVRO_SOURCE_DIR "/tests/cli/tasks/average")));
    QVERIFY(run.Main().ExecuteCommand(cmd::kOpenTask));
    CTaskView* task = nullptr;
    for (CTaskDoc* doc : run.App().GetTaskDesk()->GetTaskDocs())
        for (CView* view : doc->GetViews())
            if (auto* found = dynamic_cast<CTaskView*>(view))
                task = found;
    QVERIFY(task != nullptr);
    QTextBrowser* statement = task->GetStatement();
    const qreal before = statement->font().pointSizeF();
    Wheel(statement->viewport(), 1);
    QCOMPARE(CZoom::Percent(ZoomPane::Tasks), 110);
    QVERIFY(statement->font().pointSizeF() > before * 1.05);
    QCOMPARE(editor->GetZoomPercent(), 110); // one zoom for all
    QVERIFY(run.Main().ExecuteCommand(cmd::kZoomShared));
    statement->setFocus();
    QTRY_VERIFY(statement->hasFocus());
    Key(statement, Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+"));
    QCOMPARE(CZoom::Percent(ZoomPane::Tasks), 125);
    QCOMPARE(editor->GetZoomPercent(), 110);
    QVERIFY(statement->font().pointSizeF() > before * 1.2);
}

// Paper has its own size: the page's rows hold as many characters at any zoom.
void ZoomTest::printingKeepsTheFontsOwnSize() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    const QFont paper = editor->GetPaperFont();
    CZoom::Set(ZoomPane::Editor, 250);
    QCOMPARE(editor->GetPaperFont().pixelSize(), paper.pixelSize());
    QCOMPARE(editor->GetPaperFont().family(), paper.family());
    QVERIFY(editor->GetFont().pixelSize() > paper.pixelSize() * 2);
}

KAVRO_GUI_TEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
