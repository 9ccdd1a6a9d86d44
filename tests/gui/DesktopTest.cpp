// What only a real display shows, on a virtual X display with a window manager
// (run_on_desktop.py starts both): what the screen holds where the terminal, the paused line and
// the active window are, read back from the screen's pixels, and the window class the desktop
// matches the installed entry by.
#include "GuiTestSupport.h"

#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include "document/CommandIds.h"

using namespace guitest;

namespace {
const char* const kThreePrints = "программа\n"
                                 "    печать(1);\n"
                                 "    печать(2);\n"
                                 "    печать(3)\n"
                                 "конец";

// What the screen shows of a rectangle of the widget.
QImage OnScreen(QWidget* widget, const QRect& rect) {
    const QPoint corner = widget->mapToGlobal(rect.topLeft());
    return widget->screen()
        ->grabWindow(0, corner.x(), corner.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of an image that are exactly `colour`.
int Pixels(const QImage& image, QColor colour) {
    return CountColour(image, image.rect(), colour);
}

// Whether the screen shows the widget as it paints itself: nothing covers it.
bool ShowsAsItPaints(QWidget* widget) {
    const QImage painted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return OnScreen(widget, widget->rect()) == painted;
}

// The main window maximized by the window manager, as a student works in it.
bool Maximize(CRunningApp& run) {
    run.Main().showMaximized();
    return WaitFor([&] {
        return run.Main().isMaximized() && run.Main().frameGeometry().width() >=
                                               run.Main().screen()->availableGeometry().width() - 2;
    });
}

// The line that an editor shows in sight, in its viewport's coordinates.
QRect LineOnScreen(CKavroView* view, int line) {
    const int lh = view->GetLineHeight();
    return {0, line * lh - view->GetScrollPosition().y(), view->viewport()->width(), lh};
}

// The strings of an X property as xprop prints them: WM_CLASS(STRING) = "kavro", "kavro".
QStringList XStrings(const QString& printed) {
    QStringList strings;
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    for (auto match = quoted.globalMatch(printed); match.hasNext();)
        strings << match.next().captured(1);
    return strings;
}

// A property of a window ("root": the root window's) as xprop prints it.
QString XProperty(const QString& window, const QString& property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                window == QLatin1String("root")
                    ? QStringList{QStringLiteral("-root"), property}
                    : QStringList{QStringLiteral("-id"), window, property});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}
} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowClassIsTheDesktopEntrys();
    void theTerminalShowsBelowAMaximizedEditor();
    void thePausedLineShowsBesideTheActiveTerminal();
    void theActiveWindowIsOnTheScreenAfterASteps();
};

// The IDE as installed starts it: the class of its main window is the entry's StartupWMClass.
void DesktopTest::theWindowClassIsTheDesktopEntrys() {
    QFile entry(QStringLiteral(KAVRO_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QRegularExpression startup(QStringLiteral("^StartupWMClass=(.*)$"),
                                     QRegularExpression::MultilineOption);
    const QString expected = startup.match(QString::fromUtf8(entry.readAll())).captured(1);
    QVERIFY(!expected.isEmpty());

    QTemporaryDir home;
    QProcess ide;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    ide.setProcessEnvironment(env);
    ide.start(QStringLiteral(KAVRO_IDE), {});
    QVERIFY(ide.waitForStarted());
    // The window manager lists the windows it manages; ours is the one of the IDE's process.
    QString classes;
    QVERIFY(WaitFor(
        [&] {
            for (const QString& window :
                 XProperty(QStringLiteral("root"), QStringLiteral("_NET_CLIENT_LIST"))
                     .section(QLatin1Char('#'), 1)
                     .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString id = window.trimmed();
                if (XProperty(id, QStringLiteral("_NET_WM_PID"))
                        .contains(QStringLiteral("= %1").arg(ide.processId())))
                    classes = XProperty(id, QStringLiteral("WM_CLASS"));
            }
            return !classes.isEmpty();
        },
        20000));
    ide.terminate();
    ide.waitForFinished(10000);
    const QStringList names = XStrings(classes);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(1), expected); // the class, which the desktop compares with the entry
}

// A maximized editor, a program that writes: the screen shows the terminal's text below the
// code, and the caret's line whole above it.
void DesktopTest::theTerminalShowsBelowAMaximizedEditor() {
    CRunningApp run;
    QVERIFY(Maximize(run));
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CKavroView* view = run.ActiveEditor();
    QStringList lines = QString::fromUtf8(kThreePrints).split(QLatin1Char('\n'));
    for (int i = 0; i < 50; ++i)
        lines.insert(1, QString::fromUtf8("    % комментарий"));
    SetProgram(view, lines.join(QLatin1Char('\n')));
    view->MoveCaret(45, 0, false);
    editor->showMaximized();
    Idle(100);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    CTerminalView* terminal = TerminalView(run);
    QVERIFY(WaitFor([&] { return terminal->isVisible(); }));
    // The terminal's light-grey text on black is on the screen, not under the code.
    QVERIFY(WaitFor([&] {
        const QImage shown = OnScreen(terminal->viewport(), terminal->viewport()->rect());
        return Pixels(shown, QColor(196, 196, 196)) > 50 &&
               Pixels(shown, Qt::black) > shown.width() * shown.height() / 2;
    }));
    QVERIFY(ShowsAsItPaints(terminal->viewport()));
    // The caret's line shows as the editor paints it: nothing lies over it.
    const QRect line = LineOnScreen(view, view->GetCaretLine());
    QVERIFY(view->viewport()->rect().contains(line));
    const QImage painted =
        view->viewport()->grab(line).toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(WaitFor([&] { return OnScreen(view->viewport(), line) == painted; }));
    QCOMPARE(run.Main().MDIGetActive(), editor);
}

// The terminal has the keys, over the editor, when a breakpoint stops the program: the screen
// shows the green paused line, and the terminal whole.
void DesktopTest::thePausedLineShowsBesideTheActiveTerminal() {
    CRunningApp run;
    QVERIFY(Maximize(run));
    CKavroDoc* doc = run.ActiveDoc();
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, QString::fromUtf8(kThreePrints));
    doc->ToggleBreakpoint(2);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    terminal->ActivateFrame();
    terminal->setGeometry(editor->geometry());
    QVERIFY(doc->OnCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Paused));
    const QRect line = LineOnScreen(view, 2);
    QVERIFY(WaitFor([&] {
        return Pixels(OnScreen(view->viewport(), line), QColor(0, 160, 0)) > line.width() * 4;
    }));
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QVERIFY(WaitFor([&] { return ShowsAsItPaints(TerminalView(run)->viewport()); }));
    doc->GetMachine().Stop();
}

// F8 with the stack window active: after each step the screen shows the stack window whole, and
// the paused line beside it.
void DesktopTest::theActiveWindowIsOnTheScreenAfterASteps() {
    CRunningApp run;
    QVERIFY(Maximize(run));
    CKavroDoc* doc = run.ActiveDoc();
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, QString::fromUtf8(kThreePrints));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    CMDIChildWnd* stack = run.Main().MDIGetActive();
    for (int step = 0; step < 3; ++step) {
        Key(stack->GetActiveView(), Qt::Key_F8);
        QVERIFY(WaitState(doc, VMState::Paused));
        QVERIFY(WaitFor([&] { return ShowsAsItPaints(stack->GetActiveView()); }));
        QCOMPARE(run.Main().MDIGetActive(), stack);
        const int paused = view->GetExecLine();
        QVERIFY(paused >= 0);
        const QRect line = LineOnScreen(view, paused);
        QVERIFY(WaitFor(
            [&] { return Pixels(OnScreen(view->viewport(), line), QColor(0, 160, 0)) > 0; }));
    }
    doc->GetMachine().Stop();
}

KAVRO_GUI_TEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
