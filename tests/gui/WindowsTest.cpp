// Where windows come up and which is on top, through the real windows: a window comes up only by
// the user's action or by a rule of the shell (output shows the terminal, input gives it the keys,
// a pause shows the paused line), the active window is always on top, the terminal never hides
// the line the user's eyes are on, debugging windows open beside the text, one command lays them
// all out, every window can be reached, and a modified document's titles say so.
#include "GuiTestSupport.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMenu>

#include "app/CCallsView.h"
#include "app/CMainFrame.h"
#include "app/CVariablesView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "platform/CWindowChooserDlg.h"
#include "platform/WindowPlacement.h"

using namespace guitest;

namespace {
const char* const kThreePrints = "программа\n"
                                 "    печать(1);\n"
                                 "    печать(2);\n"
                                 "    печать(3)\n"
                                 "конец";
// Reads a number before it writes anything.
const char* const kReadFirst = "программа\n"
                               "    ф32 a;\n"
                               "    a := ввод();\n"
                               "    печать(a)\n"
                               "конец";
// Asks for two numbers and prints their sum.
const char* const kSum = "программа\n"
                         "    ф32 a, b;\n"
                         "    печатьмс(стр8 \"Начало:\");\n"
                         "    a := ввод();\n"
                         "    печатьмс(стр8 \"Конец:\");\n"
                         "    b := ввод();\n"
                         "    печать(a + b)\n"
                         "конец";

QList<QMdiSubWindow*> Stack(CRunningApp& run) {
    return run.Main().findChild<QMdiArea*>()->subWindowList(QMdiArea::StackingOrder);
}

QMdiSubWindow* OnTop(CRunningApp& run) {
    return Stack(run).back();
}

// The last lines of the terminal, as Unicode.
QString LastTerminalLine(CRunningApp& run, int fromEnd = 0) {
    return QString::fromStdString(Utf8(run.App().GetTerminal().ReadLines(
        [&](const CTerminalHistory& lines) { return lines[lines.size() - 1 - size_t(fromEnd)]; })));
}

// The windows shown, none of them meeting another.
bool NoneMeets(const std::vector<CMDIChildWnd*>& frames) {
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            if (frames[i]->geometry().intersects(frames[j]->geometry()))
                return false;
    return true;
}

// The frame of the document's window of view kind View.
template <typename View>
CMDIChildWnd* FrameOf(CRunningApp& run, CKavroDoc* doc) {
    for (CMDIChildWnd* frame : run.App().GetFrames(doc))
        if (dynamic_cast<View*>(frame->GetActiveView()) != nullptr)
            return frame;
    return nullptr;
}
} // namespace

class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void freePlaces_data();
    void freePlaces();
    void sharingAndTheDebuggingLayout();
    void outputBringsACoveredTerminalUpBesideTheActiveWindow();
    void aMaximizedEditorSharesTheAreaWithTheTerminal_data();
    void aMaximizedEditorSharesTheAreaWithTheTerminal();
    void inputBringsTheTerminalOffTheCaretsLine();
    void f8WithTheStackWindowActiveKeepsItOnTop();
    void aPauseAndARestartDuringInputKeepTheTerminalOnTop();
    void debuggingWindowsOpenBesideTheTextAndTheTerminal();
    void theDebuggingLayoutInOneKeystroke();
    void everyWindowCanBeReachedPastTheNinth();
    void aModifiedDocumentsTitlesCarryAMark();
};

// --- the geometry ----------------------------------------------------------------------------

void WindowsTest::freePlaces_data() {
    QTest::addColumn<QList<QRect>>("obstacles");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("place"); // an empty one: none
    const QRect area(0, 0, 800, 600);
    QTest::newRow("nothing in the way: the corner")
        << QList<QRect>{} << QSize(200, 100) << QSize(300, 200) << QRect(0, 0, 300, 200);
    QTest::newRow("below a window of three quarters, kept to the bottom")
        << QList<QRect>{QRect(0, 0, 600, 450)} << QSize(400, 120) << QSize(800, 600)
        << QRect(0, 450, 800, 150);
    QTest::newRow("beside it when the band below is too low")
        << QList<QRect>{QRect(0, 0, 500, 560)} << QSize(200, 120) << QSize(300, 200)
        << QRect(500, 0, 300, 200);
    QTest::newRow("between two, in the corner they leave")
        << QList<QRect>{QRect(0, 0, 400, 600), QRect(400, 0, 400, 300)} << QSize(200, 120)
        << QSize(300, 200) << QRect(500, 400, 300, 200);
    QTest::newRow("no room") << QList<QRect>{QRect(0, 0, 700, 550)} << QSize(200, 120)
                             << QSize(300, 200) << QRect();
    QTest::newRow("an obstacle outside the area is none")
        << QList<QRect>{QRect(900, 0, 100, 100)} << QSize(200, 120) << QSize(800, 600)
        << QRect(0, 0, 800, 600);
    (void)area;
}

void WindowsTest::freePlaces() {
    QFETCH(QList<QRect>, obstacles);
    QFETCH(QSize, least);
    QFETCH(QSize, wanted);
    QFETCH(QRect, place);
    const std::vector<QRect> in(obstacles.begin(), obstacles.end());
    const std::optional<QRect> found =
        placement::FreePlace(QRect(0, 0, 800, 600), in, least, wanted);
    QCOMPARE(found.value_or(QRect()), place);
}

void WindowsTest::sharingAndTheDebuggingLayout() {
    const QRect area(0, 0, 800, 600);
    // A maximized window keeps all but the band; a low one is made tall enough.
    placement::CSharedArea shared = placement::ShareAbove(area, area, 200, 120);
    QCOMPARE(shared.upper, QRect(0, 0, 800, 400));
    QCOMPARE(shared.lower, QRect(0, 400, 800, 200));
    shared = placement::ShareAbove(area, QRect(100, 350, 300, 200), 200, 120);
    QCOMPARE(shared.upper, QRect(100, 280, 300, 120));
    // The layout tiles the whole area, none of its windows meeting another.
    for (const int debugging : {0, 1, 4}) {
        const placement::CDebugLayout layout = placement::DebugLayout(area, debugging);
        std::vector<QRect> all = {layout.editor, layout.terminal};
        all.insert(all.end(), layout.debugging.begin(), layout.debugging.end());
        qint64 covered = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            QVERIFY(area.contains(all[i]));
            covered += qint64(all[i].width()) * all[i].height();
            for (size_t j = i + 1; j < all.size(); ++j)
                QVERIFY(!all[i].intersects(all[j]));
        }
        QCOMPARE(covered, qint64(800) * 600);
        QCOMPARE(int(layout.debugging.size()), debugging);
        QVERIFY(layout.terminal.top() == layout.editor.bottom() + 1);
        QVERIFY(layout.terminal.height() >= 120);
    }
}

// --- output, input and pauses ----------------------------------------------------------------

// The terminal shown but covered by the active editor: the program's output brings it up where
// it covers nothing of the editor, which keeps the keys and its place on top.
void WindowsTest::outputBringsACoveredTerminalUpBesideTheActiveWindow() {
    CRunningApp run;
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    editor->ActivateFrame();
    terminal->move(editor->pos() + QPoint(20, 20));
    QVERIFY(run.Main().IsCovered(terminal));
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kThreePrints));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return !run.Main().IsCovered(terminal); }));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == QStringLiteral("1 2 3 "); }));
    QCOMPARE(run.Main().MDIGetActive(), editor);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(editor));
    QVERIFY(!terminal->geometry().intersects(editor->geometry()));
    QVERIFY(run.Main().GetClientArea().contains(terminal->geometry()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(run.ActiveEditor()));
}

void WindowsTest::aMaximizedEditorSharesTheAreaWithTheTerminal_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("input");
    QTest::newRow("output") << QString::fromUtf8(kThreePrints) << false;
    QTest::newRow("input") << QString::fromUtf8(kSum) << true;
}

// With the editor maximized, the terminal opens below it, never maximized over the code: the
// editor keeps the upper part with the caret's line in sight.
void WindowsTest::aMaximizedEditorSharesTheAreaWithTheTerminal() {
    QFETCH(QString, program);
    QFETCH(bool, input);
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    CKavroView* view = run.ActiveEditor();
    QStringList lines = program.split(QLatin1Char('\n'));
    for (int i = 0; i < 60; ++i)
        lines.insert(1, QStringLiteral("    % ..."));
    SetProgram(view, lines.join(QLatin1Char('\n')));
    view->MoveCaret(62, 4, false); // near the end: the lower part of a maximized window
    editor->showMaximized();
    Idle();
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return !terminal->isHidden(); }));
    if (input)
        QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == terminal; }));
    Idle();
    const QRect area = run.Main().GetClientArea();
    QVERIFY(!terminal->isMaximized());
    QVERIFY(!editor->isMaximized());
    QVERIFY(!terminal->geometry().intersects(editor->geometry()));
    QCOMPARE(terminal->geometry().bottom(), area.bottom());
    QCOMPARE(terminal->width(), area.width());
    QVERIFY(terminal->height() >= 120);
    QVERIFY(editor->height() >= area.height() / 2);
    // The caret's line is in the editor's sight, and nothing covers it.
    const QRect line = run.Main().GetLineInSight(editor);
    const int top = view->GetCaretLine() * view->GetLineHeight() - view->GetScrollPosition().y();
    QVERIFY(top >= 0 && top + view->GetLineHeight() <= view->viewport()->height());
    QVERIFY(!terminal->geometry().intersects(line));
    QCOMPARE(run.Main().MDIGetActive(), input ? terminal : editor);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(run.Main().MDIGetActive()));
    doc->GetMachine().Stop();
}

// The terminal over the caret's line when the program asks for input: it takes the keys where it
// hides nothing of that line.
void WindowsTest::inputBringsTheTerminalOffTheCaretsLine() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kReadFirst));
    run.ActiveEditor()->MoveCaret(2, 8, false);
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    terminal->setGeometry(editor->geometry().adjusted(0, 40, 0, 40));
    editor->ActivateFrame();
    QVERIFY(terminal->geometry().intersects(run.Main().GetLineInSight(editor)));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == terminal; }));
    QVERIFY(!terminal->geometry().intersects(run.Main().GetLineInSight(editor)));
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(terminal));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(TerminalView(run)));
    doc->GetMachine().Stop();
}

// F8 with the stack window active: the step pauses, the stack window stays active and on top, and
// the editor shows the paused line beside it.
void WindowsTest::f8WithTheStackWindowActiveKeepsItOnTop() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kThreePrints));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    CMDIChildWnd* stack = run.Main().MDIGetActive();
    QVERIFY(stack != editor);
    for (int step = 0; step < 4; ++step) {
        Key(stack->GetActiveView(), Qt::Key_F8);
        QVERIFY(WaitState(doc, VMState::Paused));
        Idle(100); // the pause shown
        QCOMPARE(run.Main().MDIGetActive(), stack);
        QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(stack));
        QVERIFY(!stack->geometry().intersects(run.Main().GetLineInSight(editor)));
    }
    // Over the paused line, the stack window moves off it; it still has the keys and the top.
    stack->setGeometry(editor->geometry());
    Key(stack->GetActiveView(), Qt::Key_F8);
    QVERIFY(
        WaitFor([&] { return !stack->geometry().intersects(run.Main().GetLineInSight(editor)); }));
    QCOMPARE(run.Main().MDIGetActive(), stack);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(stack));
    doc->GetMachine().Stop();
}

// Paused while it waited for input, and restarted: the terminal that holds the keys stays on top,
// and what was typed for the run that ended goes with it.
void WindowsTest::aPauseAndARestartDuringInputKeepTheTerminalOnTop() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == terminal; }));
    CTerminalView* view = TerminalView(run);
    Type(view, QStringLiteral("1\n"));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == QString::fromUtf8("Конец: "); }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kPause));
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle(100); // the pause shown
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(terminal));
    Type(view, QStringLiteral("7"));
    Key(view, Qt::Key_F5, Qt::ControlModifier); // restart, from the terminal
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == QString::fromUtf8("Начало: "); }));
    Idle();
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(terminal));
    Type(view, QStringLiteral("5\n"));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == QString::fromUtf8("Конец: "); }));
    Type(view, QStringLiteral("2\n"));
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == QStringLiteral("7 "); }));
    QVERIFY(LastTerminalLine(run, 3).startsWith(QString::fromUtf8("—— Kavro1, ")));
    QCOMPARE(LastTerminalLine(run, 4), QString::fromUtf8("Конец: 7"));
}

// --- debugging windows -----------------------------------------------------------------------

// Each debugging window opens where it covers neither the editor's text nor the terminal, and
// none of the others while the area has room.
void WindowsTest::debuggingWindowsOpenBesideTheTextAndTheTerminal() {
    CRunningApp run;
    run.Main().resize(1400, 900);
    Idle();
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    editor->ActivateFrame();
    std::vector<CMDIChildWnd*> opened;
    for (const int id :
         {cmd::kCodeWindow, cmd::kStackWindow, cmd::kVariablesWindow, cmd::kCallsWindow}) {
        editor->ActivateFrame();
        QVERIFY(run.Main().ExecuteCommand(id));
        CMDIChildWnd* made = run.Main().MDIGetActive();
        QVERIFY(made != editor && made != terminal);
        QVERIFY2(!made->geometry().intersects(run.Main().GetTextInSight(editor)),
                 qPrintable(QString::number(id)));
        QVERIFY(!made->geometry().intersects(terminal->geometry()));
        QVERIFY(run.Main().GetClientArea().contains(made->geometry()));
        QVERIFY(made->width() >= 220 && made->height() >= 140);
        opened.push_back(made);
    }
    QVERIFY(NoneMeets({opened[0], opened[1]}));
    (void)doc;
}

// Окна → Для отладки (Ctrl+Shift+D) from any arrangement: the editor, the terminal and the
// debugging windows side by side, none covering another, the active window still active.
void WindowsTest::theDebuggingLayoutInOneKeystroke() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kSum));
    QVERIFY(run.Main().ExecuteCommand(cmd::kVariablesWindow));
    QVERIFY(run.Main().ExecuteCommand(cmd::kCallsWindow));
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew)); // another program's window stays aside
    CMDIChildWnd* other = run.Main().MDIGetActive();
    editor->ActivateFrame();
    editor->showMaximized();
    Idle();
    QCOMPARE(run.Main().QueryCommand(cmd::kWindowDebugLayout).enabled, true);
    Key(run.ActiveEditor(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Idle();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QVERIFY(!terminal->isHidden());
    std::vector<CMDIChildWnd*> laidOut = {editor, terminal, FrameOf<CVariablesView>(run, doc),
                                          FrameOf<CCallsView>(run, doc)};
    const QRect area = run.Main().GetClientArea();
    for (CMDIChildWnd* frame : laidOut) {
        QVERIFY(frame != nullptr && !frame->isHidden() && !frame->isMaximized());
        QVERIFY(area.contains(frame->geometry()));
        // Over the other program's window.
        QVERIFY(Stack(run).indexOf(frame) > Stack(run).indexOf(other));
    }
    QVERIFY(NoneMeets(laidOut));
    QCOMPARE(run.Main().MDIGetActive(), editor);
    QCOMPARE(OnTop(run), static_cast<QMdiSubWindow*>(editor));
    QVERIFY(editor->width() * editor->height() > area.width() * area.height() / 3);
    // From the menu, too.
    QMenu* windows = run.Main().FindMenu(QString::fromUtf8("Окна"));
    QVERIFY(windows->actions().contains(run.Main().GetCommandAction(cmd::kWindowDebugLayout)));
}

// Окна lists nine windows; past them "Окна..." opens a list of every window to choose from.
void WindowsTest::everyWindowCanBeReachedPastTheNinth() {
    CRunningApp run;
    for (int i = 0; i < 10; ++i)
        QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    QMenu* windows = run.Main().FindMenu(QString::fromUtf8("Окна"));
    run.Main().UpdateMenu(windows);
    emit windows->aboutToShow();
    QStringList numbered;
    for (QAction* action : windows->actions())
        if (action->text().startsWith(QLatin1Char('&')) && action->text().at(1).isDigit())
            numbered << action->text();
    QCOMPARE(numbered.size(), 9);
    QAction* more = windows->actions().back();
    QCOMPARE(more->text(), QString::fromUtf8("&Окна..."));
    QVERIFY(more->isEnabled());
    // The chooser lists all eleven, the active one marked; the first is chosen.
    QString listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CWindowChooserDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        QListWidget* list = dialog->GetList();
        listed = QString::number(list->count()) + QLatin1Char(' ') + list->currentItem()->text();
        list->setCurrentRow(0);
        dialog->accept();
    });
    more->trigger();
    QCOMPARE(listed, QStringLiteral("11 Kavro11"));
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("Kavro1"));
}

// "Kavro1 *" in every title of a document while it differs from its file; the titles are as they
// were once it is saved, or undone back to its saved text.
void WindowsTest::aModifiedDocumentsTitlesCarryAMark() {
    CRunningApp run;
    QTemporaryDir folder;
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Kavro1"));
    Type(run.ActiveEditor(), QStringLiteral("x"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Kavro1 *"));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - Kavro1 *"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    QCOMPARE(run.Main().MDIGetActive()->windowTitle(), QString::fromUtf8("Kavro1:2 — Стек ВМ *"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kVariablesWindow));
    QCOMPARE(run.Main().MDIGetActive()->windowTitle(),
             QString::fromUtf8("Kavro1:3 — Переменные *"));
    editor->ActivateFrame();
    Key(run.ActiveEditor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Kavro1:1"));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - Kavro1"));
    Type(run.ActiveEditor(), QStringLiteral("y"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Kavro1:1 *"));
    run.fileAnswers.push_back(FromQt(folder.filePath(QStringLiteral("a.kvr"))));
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSave));
    QCOMPARE(editor->windowTitle(), QStringLiteral("a.kvr:1"));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - a.kvr"));
    Type(run.ActiveEditor(), QStringLiteral("z"));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - a.kvr *"));
}

KAVRO_GUI_TEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
