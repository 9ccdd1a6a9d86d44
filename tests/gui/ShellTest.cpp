// The application's start-up, menus, toolbar, keys, status bar and windows.
#include "GuiTestSupport.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <set>

#include "app/CAboutDlg.h"
#include "app/Resources.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"

using namespace guitest;

namespace {
// A menu's visible items: their texts, "-" for a separator, "name >" for a submenu.
QStringList Items(CMDIFrameWnd& frame, QMenu* menu) {
    // The menu isn't popped up here. UpdateMenu and a hand-emitted aboutToShow stand in for
    // opening it, so both must come before the actions are read: entries refreshed or filled in at
    // that moment are then in the list.
    frame.UpdateMenu(menu);
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Hidden entries are dropped before the kind of entry is looked at, so a hidden separator
        // leaves no "-" behind.
        if (!action->isVisible())
            continue;
        // The texts are kept raw, with the "&" of the mnemonic and the tab before the key. An item
        // therefore reads "&Создать\tCtrl+N" and a submenu "Пр&имеры >", and the expected lists
        // must be written the same way.
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu() != nullptr)
            items << action->text() + QStringLiteral(" >");
        else
            items << action->text();
    }
    return items;
}

// Whether the icon drawn at `size` has any pixel that is not transparent: an SVG icon without
// Qt's SVG plugins draws nothing.
bool DrawsAnything(const QIcon& icon, QSize size) {
    // An icon may hand back a smaller pixmap than was asked for, or a null one, whose image has
    // size 0 by 0. Either counts as drawing nothing, and the check also keeps the loops below to
    // an image of the expected size.
    const QImage image = icon.pixmap(size).toImage();
    if (image.size() != size)
        return false;
    // One pixel with an alpha above 0 is enough, whatever its colour, and the search stops there.
    // An image that is fully transparent is read to its end and gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The toolbar's commands, 0 for a separator.
std::vector<int> ToolbarItems(QToolBar* bar) {
    std::vector<int> items;
    for (QAction* action : bar->actions())
        items.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return items;
}

// The commands of a menu's items and of its submenus' items, all the way down.
void CollectMenuCommands(QMenu* menu, std::set<int>& commands) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr)
            CollectMenuCommands(action->menu(), commands);
        else if (const int id = action->data().toInt(); id != 0)
            commands.insert(id);
    }
}

// The commands of the menu bar shown now.
std::set<int> MenuBarCommands(CMDIFrameWnd& frame) {
    std::set<int> commands;
    for (QAction* action : frame.menuBar()->actions())
        if (action->menu() != nullptr)
            CollectMenuCommands(action->menu(), commands);
    return commands;
}
} // namespace

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithOneProgramWindowAndNoTerminal();
    void programMenus_data();
    void programMenus();
    void mainMenuWithoutDocuments();
    void helpMenuIsAMenuOfTheBar_data();
    void helpMenuIsAMenuOfTheBar();
    void titlesInEveryWindowState();
    void debugWindowsSayWhatTheyShow_data();
    void debugWindowsSayWhatTheyShow();
    void saveOfferSpeaksRussian();
    void boxesShowTheirCaptionWhole();
    void newWindowsOpenInsideTheArea_data();
    void newWindowsOpenInsideTheArea();
    void manyWindowsStayInside();
    void cascadeKeepsAWorkingSize();
    void placementIsKeptForTheNextStart();
    void enablingWithAProgramWindow_data();
    void enablingWithAProgramWindow();
    void commandsWithoutAHandlerDoNothing();
    void toolbarButtons();
    void everyToolbarCommandHasAnIconAPromptAndAMenuRow();
    void everyMenuRowAndKeyIsACommandOfTheTable();
    void windowIcons();
    void promptsAndTooltips_data();
    void promptsAndTooltips();
    void statusBar();
    void acceleratorTable_data();
    void acceleratorTable();
    void menuKeysAreTheirCommandsKeys();
    void terminalShowsAndHides();
    void terminalWindowKeepsTheMenuBar();
    void closingTheTerminalHidesIt();
    void terminalRefusesASecondWindowAndClosing();
    void newDocumentsCount();
    void newWindowOnAnEditorShowsItsText();
    void windowMenuListsTheWindows();
    void toolbarAndStatusBarToggle();
    void clearTerminalFromAProgramWindow();
    void aboutBox();
};

// The terminal's document and window exist from the start, but apart from the programs:
// ProgramDocs counts one document, while GetTerminal already has a title and text and
// GetTerminalFrame gives a hidden window. Many later tests lean on this starting state.
void ShellTest::startsWithOneProgramWindowAndNoTerminal() {
    CRunningApp run;
    QVERIFY(run.started);
    QCOMPARE(int(run.ProgramDocs().size()), 1);
    QCOMPARE(Utf8(run.ProgramDocs().front()->GetTitle()), std::string("Kavro1"));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - Kavro1"));
    QVERIFY(run.ActiveEditor() != nullptr);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QVERIFY(terminal != nullptr);
    QVERIFY(terminal->isHidden());
    QCOMPARE(Utf8(run.App().GetTerminal().GetTitle()), std::string("Терминал"));
    // The menu state must agree with the hidden window: the terminal command is one that can be
    // checked, and it isn't checked yet.
    const CCmdUI item = run.Main().QueryCommand(cmd::kTerminal);
    QVERIFY(item.checkable && !item.checked);
    // The greeting is there before the terminal is ever shown.
    QCOMPARE(run.App().GetTerminal().ReadLines([](const auto& lines) { return lines.size(); }),
             size_t(3));
}

void ShellTest::programMenus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("file") << QString::fromUtf8("Файл")
                          << Utf8Lines({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "Пр&имеры >",
                                        "Открыть за&дание...", "&Курсы >", "&Закрыть",
                                        "Со&хранить\tCtrl+S", "Сохр&анить как...", "-",
                                        "&Печать...\tCtrl+P", "Предварительный п&росмотр", "-",
                                        "Недавние файлы", "-", "&Выход"});
    QTest::newRow("edit") << QString::fromUtf8("Правка")
                          << Utf8Lines({"&Отмена\tCtrl+Z", "Повто&рить\tCtrl+Y", "-",
                                        "&Вырезать\tCtrl+X", "&Копировать\tCtrl+C",
                                        "Вст&авить\tCtrl+V", "Выбрать вс&е\tCtrl+A", "-",
                                        "Очистить окно &терминала", "-", "&Поиск...\tCtrl+F",
                                        "Поиск &следующего\tF3", "&Замена\tCtrl+H",
                                        "Пере&йти к строке...\tCtrl+G"});
    QTest::newRow("view") << QString::fromUtf8("Вид")
                          << Utf8Lines({"&Панель инструментов", "&Строка состояния",
                                        "&Номера строк", "&Значения на полях", "&Окна >", "-",
                                        "&Масштаб >", "&Шрифт...", "О&формление >"});
    QTest::newRow("program") << QString::fromUtf8("Программа")
                             << Utf8Lines({"&Компилировать\tF7",
                                           "-",
                                           "Прове&рить\tCtrl+F7",
                                           "Ост&ановить проверку",
                                           "-",
                                           "&Перезапустить\tCtrl+F5",
                                           "&Выполнить\tF5",
                                           "&Остановить",
                                           "Прио&становить",
                                           "-",
                                           "Выполнить &до курсора\tCtrl+F10",
                                           "&Шаг в\tF11",
                                           "Шаг &через\tF10",
                                           "Шаг &из\tShift+F11",
                                           "Шаг на&зад\tCtrl+F11",
                                           "&Точка останова\tF9",
                                           "-",
                                           "Шаг виртуальной &машины\tF8",
                                           "Шаг ВМ &назад\tShift+F8",
                                           "-",
                                           "П&еременные",
                                           "В&ызовы"});
    QTest::newRow("windows") << QString::fromUtf8("Окна")
                             << Utf8Lines({"&Новое", "&Каскад", "&Мозаика", "&Упорядочить значки",
                                           "-", "&Для отладки\tCtrl+Shift+D", "-", "&1 Kavro1"});
    QTest::newRow("help") << QString::fromUtf8("Справка")
                          << Utf8Lines(
                                 {"&Темы справки", "&Контекстный поиск\tF1", "-", "&О программе"});
}

void ShellTest::programMenus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    CRunningApp run;
    QCOMPARE(run.Main().GetMenuTitles(),
             Utf8Lines({"&Файл", "&Правка", "&Вид", "П&рограмма", "&Окна", "&Справка"}));
    QMenu* popup = run.Main().FindMenu(menu);
    QVERIFY(popup != nullptr);
    QCOMPARE(Items(run.Main(), popup), items);
    if (menu == QString::fromUtf8("Вид")) {
        std::vector<QMenu*> submenus;
        for (QAction* action : popup->actions())
            if (action->menu() != nullptr)
                submenus.push_back(action->menu());
        QCOMPARE(int(submenus.size()), 3);
        QCOMPARE(Items(run.Main(), submenus[0]),
                 Utf8Lines({"&Терминал", "&Коды виртуальной машины", "&Стек", "П&еременные",
                            "В&ызовы", "&Задание", "П&роверка"}));
        QCOMPARE(Items(run.Main(), submenus[1]),
                 Utf8Lines({"&Увеличить\tCtrl++", "У&меньшить\tCtrl+-", "&Обычный размер\tCtrl+0",
                            "-", "Один масштаб для &всех окон"}));
        QCOMPARE(Items(run.Main(), submenus[2]),
                 Utf8Lines({"&Системное", "Св&етлое", "&Тёмное", "&Высокая контрастность"}));
    }
}

void ShellTest::mainMenuWithoutDocuments() {
    CRunningApp run;
    run.App().CloseDocument(run.ProgramDocs().front());
    Idle();
    QCOMPARE(run.Main().GetMenuTitles(), Utf8Lines({"&Файл", "&Вид", "&Справка"}));
    QCOMPARE(Items(run.Main(), run.Main().FindMenu(QStringLiteral("Файл"))),
             Utf8Lines({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "Пр&имеры >",
                        "Открыть за&дание...", "&Курсы >", "-", "Недавние файлы", "-", "&Выход"}));
    QCOMPARE(Items(run.Main(), run.Main().FindMenu(QStringLiteral("Вид"))),
             Utf8Lines({"&Панель инструментов", "&Строка состояния", "-", "&Масштаб >", "&Шрифт...",
                        "О&формление >"}));
    QCOMPARE(Items(run.Main(), run.Main().FindMenu(QString::fromUtf8("Справка"))),
             Utf8Lines({"&Темы справки", "-", "&О программе"}));
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro"));
    // A new document brings the program menu back.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    QCOMPARE(run.Main().GetMenuTitles().size(), 6);
}

// "Справка" is a menu of the bar itself in every state of the windows: the last one, at the
// bar's right end, reached by the arrow keys from its neighbour.
void ShellTest::helpMenuIsAMenuOfTheBar_data() {
    // The state strings are matched by the ifs of the test itself, so the spelling must agree on
    // both sides. "program" matches none of them and leaves the window as it is after the start; a
    // misspelt state would quietly do the same.
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("menus");
    QTest::newRow("program window") << "program" << 6;
    QTest::newRow("no document") << "none" << 3;
    QTest::newRow("new after none") << "new" << 6;
    QTest::newRow("maximized") << "maximized" << 6;
    QTest::newRow("terminal active") << "terminal" << 6;
}

void ShellTest::helpMenuIsAMenuOfTheBar() {
    QFETCH(QString, state);
    QFETCH(int, menus);
    CRunningApp run;
    // "new" passes through this step and the next one: the document is closed first and another is
    // made after it, so the full bar is tested after a return from the short one.
    if (state == "none" || state == "new")
        QVERIFY(run.Main().ExecuteCommand(cmd::kFileClose));
    if (state == "new")
        QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    if (state == "maximized")
        run.Main().MDIGetActive()->showMaximized();
    if (state == "terminal")
        QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    Idle();
    QMenuBar* bar = run.Main().menuBar();
    const QStringList titles = run.Main().GetMenuTitles();
    QCOMPARE(titles.size(), menus);
    QCOMPARE(titles.back(), QString::fromUtf8("&Справка"));
    // The last title was compared as text; here the last action must also hold the same menu
    // object that FindMenu gives, so the entry is the real menu and not a look-alike.
    QAction* help = bar->actions().back();
    QCOMPARE(help->menu(), run.Main().FindMenu(QString::fromUtf8("Справка")));
    // The bar holds nothing else: no window buttons, no second bar in a corner.
    QCOMPARE(bar->cornerWidget(Qt::TopRightCorner), nullptr);
    QCOMPARE(bar->cornerWidget(Qt::TopLeftCorner), nullptr);
    // The geometry is in the bar's own coordinates, so it can be compared with its rect and width.
    // In a bar 700 pixels wide, the item's last pixel must be at x = 681 or further right, since
    // 700 - 681 = 19 is the largest gap allowed.
    const QRect helpRect = bar->actionGeometry(help);
    QVERIFY(!helpRect.isEmpty());
    QVERIFY(bar->rect().contains(helpRect));
    QVERIFY2(bar->width() - helpRect.right() < 20, qPrintable(QString::number(helpRect.right())));
    // Right from the menu before it opens it; Right again wraps round to the first.
    QAction* before = nullptr;
    // Each menu found replaces the one before it, so the loop ends on the nearest menu to the left
    // of the help menu: "&Окна" in the full bar, "&Вид" in the short one.
    for (QAction* action : bar->actions())
        if (action->menu() != nullptr && action != help)
            before = action;
    // Activating an action of the bar opens its menu as a popup, which may take a turn of the
    // event loop; hence the QTRY checks, which keep processing events until they hold or time out.
    // The keys go to the popup, not to the bar, because an open popup is what receives the
    // keyboard.
    bar->setActiveAction(before);
    QTRY_VERIFY(before->menu()->isVisible());
    Key(before->menu(), Qt::Key_Right);
    QTRY_COMPARE(bar->activeAction(), help);
    QTRY_VERIFY(help->menu()->isVisible());
    Key(help->menu(), Qt::Key_Right);
    QTRY_COMPARE(bar->activeAction(), bar->actions().front());
    // After the wrap the first menu is open. Escape closes it, so that the test doesn't end with a
    // popup holding the keyboard.
    Key(bar->actions().front()->menu(), Qt::Key_Escape);
}

// The titles read as designed in every state of the window: nothing of Qt's is added to them.
void ShellTest::titlesInEveryWindowState() {
    CRunningApp run;
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    // The window is taken through normal, maximized and normal again. The third pass matters
    // because a title altered by maximizing could also fail to come back.
    for (const bool maximized : {false, true, false}) {
        if (maximized)
            editor->showMaximized();
        else
            editor->showNormal();
        Idle();
        QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - Kavro1"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Kavro1"));
    }
    // Qt appends an application display name to every window's title; the program sets none
    // (unset, the display name follows the application's name).
    const QString name = QCoreApplication::applicationName();
    // While no display name is set, Qt returns the application's name in its place. Changing the
    // name to "probe" and reading "probe" back as the display name therefore proves that none was
    // set; a display name of its own would have been returned instead.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString shown = QGuiApplication::applicationDisplayName();
    // The name is put back before the comparison, not after it: a failing QCOMPARE returns from
    // the function at once, and the following tests would then run under the name "probe".
    QCoreApplication::setApplicationName(name);
    QCOMPARE(shown, QStringLiteral("probe"));
}

// The expected titles carry ":2" because a debug window counts as the second window of its
// document. The test also checks that the editor's window, opened first, has become "Kavro1:1".
void ShellTest::debugWindowsSayWhatTheyShow_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("code") << int(cmd::kCodeWindow) << QString::fromUtf8("Kavro1:2 — Коды ВМ");
    QTest::newRow("stack") << int(cmd::kStackWindow) << QString::fromUtf8("Kavro1:2 — Стек ВМ");
    QTest::newRow("variables") << int(cmd::kVariablesWindow)
                               << QString::fromUtf8("Kavro1:2 — Переменные");
    QTest::newRow("calls") << int(cmd::kCallsWindow) << QString::fromUtf8("Kavro1:2 — Вызовы");
}

void ShellTest::debugWindowsSayWhatTheyShow() {
    QFETCH(int, id);
    QFETCH(QString, title);
    CRunningApp run;
    // The document gets a three-line program before the command runs. The check on boxes.shown
    // then makes sure that opening the window brought up no message.
    SetProgram(run.ActiveEditor(), QString::fromUtf8("программа\n    печатькс()\nконец"));
    QVERIFY(run.Main().ExecuteCommand(id));
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(run.Main().MDIGetActive()->windowTitle(), title);
    QCOMPARE(run.App().GetFrames(run.ActiveDoc()).front()->windowTitle(),
             QStringLiteral("Kavro1:1"));
    // The main window names the document without the number of the window or its kind, although
    // the active window is "Kavro1:2" with a suffix.
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - Kavro1"));
}

// Qt's own texts are Russian: the offer to save, a real box of Qt's, has Russian buttons.
void ShellTest::saveOfferSpeaksRussian() {
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("abc"));
    QStringList buttons;
    QString caption;
    // The function is called with the box while SaveModified is still waiting for an answer. It
    // copies the texts out, and the checks follow afterwards: a QCOMPARE inside it would return
    // from the lambda alone and let the test go on.
    CRealBoxes real([&](QMessageBox& box) {
        buttons = ButtonTexts(box);
        caption = box.windowTitle();
    });
    QVERIFY(!run.App().SaveModified(run.ActiveDoc())); // the box's Esc is Cancel
    QCOMPARE(real.Seen(), 1);
    // The order of the buttons in a message box depends on the platform's style, so the texts are
    // sorted before they are compared with a list in sorted order.
    buttons.sort();
    QCOMPARE(buttons, Utf8Lines({"Да", "Нет", "Отмена"}));
    QCOMPARE(caption, QStringLiteral("Kavro"));
    // An offer that was cancelled must leave the document as it was, still marked as modified.
    QVERIFY(run.ActiveDoc()->IsModified());
}

// A short message under a long caption: the box is wide enough for the caption whole.
void ShellTest::boxesShowTheirCaptionWhole() {
    CRunningApp run;
    const std::string longCaption = Cp("Заголовок окна сообщения намного длиннее его текста");
    QString caption;
    int room = 0;
    CRealBoxes real([&](QMessageBox& box) {
        caption = box.windowTitle();
        // The width left beside the caption, measured in the box's own font. A caption 600 pixels
        // wide needs a box of at least 750 to pass the limit of 150 below. The message is a single
        // character, so the text itself can't be what makes the box wide.
        room = box.width() - box.fontMetrics().horizontalAdvance(caption);
    });
    ShowMessageBox(&run.Main(), "1", longCaption, MsgIcon::Warning);
    QCOMPARE(real.Seen(), 1);
    QCOMPARE(caption, ToQt(longCaption));
    QVERIFY2(room >= 150, qPrintable(QString::number(room))); // the icon and three buttons fit
}

namespace {
// Whether every shown document window lies wholly inside the area's visible part.
bool AllInside(CMainFrame& main) {
    // Hidden windows are passed over because the terminal's window exists even while it isn't
    // shown. A window that touches the edge from inside counts as inside. An empty area gives
    // false at the end, so the check can't succeed merely because there was nothing to compare.
    const QRect area = main.GetClientArea();
    for (CMDIChildWnd* frame : main.GetChildFrames())
        if (!frame->isHidden() && !area.contains(frame->geometry()))
            return false;
    return !area.isEmpty();
}
} // namespace

// Every kind of new window opens wholly inside the area, at a corner of its own.
void ShellTest::newWindowsOpenInsideTheArea_data() {
    // An id of 0 stands for running no command: that row checks the window that is there after the
    // start. In the other rows the command makes or shows a window, and that one is checked.
    QTest::addColumn<int>("id");
    QTest::newRow("the first program") << 0;
    QTest::newRow("a second program") << int(cmd::kFileNew);
    QTest::newRow("terminal") << int(cmd::kTerminal);
    QTest::newRow("code") << int(cmd::kCodeWindow);
    QTest::newRow("stack") << int(cmd::kStackWindow);
    QTest::newRow("variables") << int(cmd::kVariablesWindow);
    QTest::newRow("calls") << int(cmd::kCallsWindow);
    QTest::newRow("new window") << int(cmd::kWindowNew);
}

void ShellTest::newWindowsOpenInsideTheArea() {
    QFETCH(int, id);
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8("программа\n    печатькс()\nконец"));
    CMDIChildWnd* first = run.Main().MDIGetActive();
    if (id != 0)
        QVERIFY(run.Main().ExecuteCommand(id));
    Idle();
    CMDIChildWnd* made = run.Main().MDIGetActive();
    QVERIFY(made != nullptr && !made->isHidden());
    QVERIFY(AllInside(run.Main()));
    const QSize area = run.Main().GetClientArea().size();
    if (dynamic_cast<CKavroView*>(made->GetActiveView()) == nullptr &&
        made != run.Main().GetTerminalFrame()) {
        // A debugging window opens beside the editor's text, at a size it can be read at.
        QVERIFY(!made->geometry().intersects(run.Main().GetTextInSight(first)));
        QVERIFY(made->width() >= 220 && made->height() >= 140);
    } else {
        QVERIFY(made->width() >= area.width() / 2 && made->height() >= area.height() / 2);
    }
    if (id != 0)
        QVERIFY(made->geometry().topLeft() != first->geometry().topLeft());
}

// Many windows, and the terminal shown after the main window shrank, stay inside too.
void ShellTest::manyWindowsStayInside() {
    CRunningApp run;
    // With the one from the start this makes 13 windows. An offset that grew with each window and
    // never turned back would push the later ones over the edge.
    for (int i = 0; i < 12; ++i)
        QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    Idle();
    QVERIFY(AllInside(run.Main()));
    // A window of 900 by 600 becomes 600 by 400. The terminal is shown after this, so its place
    // has to suit the smaller area, and it is the one window checked from here on.
    run.Main().resize(run.Main().size() * 2 / 3);
    Idle();
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    const QRect area = run.Main().GetClientArea();
    QVERIFY(area.contains(run.Main().GetTerminalFrame()->geometry()));
}

// The cascade keeps the windows at a size worth working in, inside the area, the active one on
// top with every title bar beneath it showing.
void ShellTest::cascadeKeepsAWorkingSize() {
    CRunningApp run;
    for (int i = 0; i < 3; ++i)
        QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    CMDIChildWnd* active = run.Main().MDIGetActive();
    // The cascade starts from a maximized window on purpose: the loop below requires that no shown
    // window is still maximized afterwards.
    active->showMaximized();
    QVERIFY(run.Main().ExecuteCommand(cmd::kWindowCascade));
    Idle();
    QVERIFY(AllInside(run.Main()));
    const QRect area = run.Main().GetClientArea();
    // The corners go into a set, so two windows at the same place count once. One window from the
    // start and three new ones must give 4; a pair lying exactly on top of each other would give
    // 3.
    std::set<std::pair<int, int>> corners;
    int lowest = 0;
    for (CMDIChildWnd* frame : run.Main().GetChildFrames()) {
        if (frame->isHidden())
            continue;
        QVERIFY(!frame->isMaximized());
        // At least two thirds of the area each way: in an area 900 pixels wide, no shown window
        // may be narrower than 600.
        QVERIFY(frame->width() >= area.width() * 2 / 3);
        QVERIFY(frame->height() >= area.height() * 2 / 3);
        corners.insert({frame->x(), frame->y()});
        // y grows downwards, so the greatest y belongs to the last step of the cascade. The active
        // window must be the one there, as it would otherwise cover the title bars of windows
        // placed after it.
        lowest = std::max(lowest, frame->y());
    }
    QCOMPARE(int(corners.size()), 4);
    QCOMPARE(run.Main().MDIGetActive(), active);
    QCOMPARE(active->y(), lowest);
}

// The main window's place, size and maximized state, and whether the terminal showed, are
// there again at the next start (in the tests' own settings).
void ShellTest::placementIsKeptForTheNextStart() {
    // Declared outside the blocks because all three runs use it. Each block ends the life of its
    // CRunningApp before the next one starts, so what carries over goes through the stored
    // settings, as between two real starts. The order is fixed: each run checks what the one
    // before it left behind.
    QRect placed;
    {
        CRunningApp run;
        run.Main().setGeometry(QRect(40, 30, 700, 500));
        Idle();
        // The geometry is read back instead of reusing the rectangle above, because a window
        // system is free to adjust what a window asks for. The later runs must match the size the
        // window really had.
        placed = run.Main().geometry();
        QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
        QVERIFY(run.Main().close());
    }
    {
        CRunningApp run({}, true);
        QCOMPARE(run.Main().geometry(), placed);
        QVERIFY(!run.Main().isMaximized());
        QVERIFY(!run.Main().GetTerminalFrame()->isHidden());
        QVERIFY(run.ActiveEditor() != nullptr); // the program's window stays the active one
        QVERIFY(run.Main().QueryCommand(cmd::kTerminal).checked);
        // The terminal is showing at this point, so the same command now hides it. This run
        // therefore leaves the opposite of both things it found: a hidden terminal and a maximized
        // window.
        QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
        run.Main().showMaximized();
        Idle();
        QVERIFY(run.Main().close());
    }
    {
        CRunningApp run({}, true);
        QVERIFY(run.Main().isMaximized());
        QVERIFY(run.Main().GetTerminalFrame()->isHidden());
        // Leaving the maximized state must bring back the rectangle of the first run. That holds
        // if the normal geometry was kept beside the maximized state and not overwritten by the
        // size of the maximized window.
        run.Main().showNormal();
        Idle();
        QCOMPARE(run.Main().geometry(), placed);
    }
}

void ShellTest::enablingWithAProgramWindow_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    const struct {
        int id;
        bool enabled;
        const char* name;
    } rows[] = {
        {cmd::kEditUndo, false, "nothing to undo"},
        {cmd::kEditRedo, false, "nothing to redo"},
        {cmd::kEditFind, true, "find"},
        {cmd::kEditFindNext, true, "find next"},
        {cmd::kFindPrevious, true, "find previous"},
        {cmd::kEditReplace, true, "replace"},
        {cmd::kGoToLine, true, "go to line"},
        {cmd::kViewLineNumbers, true, "line numbers"},
        {cmd::kStop, false, "stop"},
        {cmd::kPause, false, "pause"},
        {cmd::kNextPane, true, "next pane"},
        {cmd::kPrevPane, true, "previous pane"},
        {cmd::kZoomIn, true, "zoom in"},
        {cmd::kZoomOut, true, "zoom out"},
        {cmd::kZoomNormal, true, "normal size"},
        {cmd::kZoomShared, true, "one zoom"},
        {cmd::kChooseFont, true, "font"},
        {cmd::kThemeDark, true, "dark theme"},
        {cmd::kNextWindow, true, "next window"},
        {cmd::kPrevWindow, true, "previous window"},
        {cmd::kCancel, false, "escape"},
        {cmd::kAltEnter, false, "alt+enter"},
        {cmd::kFileMru1, false, "no recent file"},
        {cmd::kEditCut, true, "cut"},
        {cmd::kEditCopy, true, "copy"},
        {cmd::kEditPaste, true, "paste"},
        {cmd::kEditSelectAll, true, "select all"},
        {cmd::kCompile, true, "compile"},
        {cmd::kRun, true, "run"},
        {cmd::kRestart, true, "restart"},
        {cmd::kRunToCursor, true, "run to cursor"},
        {cmd::kStepInto, true, "step into"},
        {cmd::kStepOver, true, "step over"},
        {cmd::kStepOut, true, "step out"},
        {cmd::kToggleBreakpoint, true, "breakpoint"},
        {cmd::kVariablesWindow, true, "variables window"},
        {cmd::kCallsWindow, true, "calls window"},
        {cmd::kVmStep, true, "machine step"},
        {cmd::kCodeWindow, true, "code window"},
        {cmd::kStackWindow, true, "stack window"},
        {cmd::kFileNew, true, "new"},
        {cmd::kFileOpen, true, "open"},
        {cmd::kFileClose, true, "close"},
        {cmd::kFileSave, true, "save"},
        {cmd::kFileSaveAs, true, "save as"},
        {cmd::kContextHelp, true, "context help"},
        {cmd::kHelpTopics, true, "help topics"},
        {cmd::kAppAbout, true, "about"},
        {cmd::kTerminal, true, "terminal"},
        {cmd::kWindowNew, true, "new window"},
        {cmd::kWindowCascade, true, "cascade"},
        {cmd::kFilePrint, true, "print"},
        {cmd::kFilePrintPreview, true, "print preview"},
        {cmd::kClearTerminal, true, "clear terminal"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.id << row.enabled;
}

void ShellTest::enablingWithAProgramWindow() {
    QFETCH(int, id);
    QFETCH(bool, enabled);
    CRunningApp run;
    QCOMPARE(run.Main().QueryCommand(id).enabled, enabled);
    // Menus and toolbar show the same state; the keys without an item show nothing anywhere.
    run.Main().OnIdleUpdate();
    // The test doesn't know which menu holds the command, so it brings them all up to date before
    // it looks at the action.
    for (QMenu* menu : run.Main().findChildren<QMenu*>())
        run.Main().UpdateMenu(menu);
    QAction* action = run.Main().GetCommandAction(id);
    QVERIFY(action != nullptr);
    // An action without text belongs to a command that has no item to show. It must stay disabled
    // whatever QueryCommand answered, so its state isn't compared with the expected value.
    if (!action->text().isEmpty())
        QCOMPARE(action->isEnabled(), enabled);
    else
        QVERIFY(!action->isEnabled());
}

// And undo and redo while the history has nothing that way.
void ShellTest::commandsWithoutAHandlerDoNothing() {
    CRunningApp run;
    for (const int id :
         {int(cmd::kCancel), int(cmd::kAltEnter), int(cmd::kEditUndo), int(cmd::kEditRedo)}) {
        QVERIFY(!run.Main().ExecuteCommand(id));
        run.Main().GetCommandAction(id)->trigger();
    }
    QCOMPARE(LinesOf(run.ActiveEditor()), QStringList{""});
    QCOMPARE(run.ActiveDoc()->GetMachine().GetState(), VMState::Stopped);
    QVERIFY(run.boxes.shown.empty());
}

void ShellTest::toolbarButtons() {
    CRunningApp run;
    QToolBar* bar = run.Main().GetToolBar();
    QVERIFY(bar != nullptr);
    QCOMPARE(ToolbarItems(bar),
             (std::vector<int>{
                 cmd::kFileNew,          cmd::kFileOpen,   cmd::kFileSave,    0,
                 cmd::kEditCut,          cmd::kEditCopy,   cmd::kEditPaste,   0,
                 cmd::kTerminal,         cmd::kRestart,    cmd::kRun,         cmd::kCompile,
                 cmd::kStepOver,         cmd::kStepInto,   cmd::kStepOut,     cmd::kRunToCursor,
                 cmd::kToggleBreakpoint, cmd::kPause,      cmd::kStop,        0,
                 cmd::kVmStep,           cmd::kCodeWindow, cmd::kStackWindow, cmd::kVariablesWindow,
                 cmd::kCallsWindow}));
    QCOMPARE(bar->iconSize(), QSize(16, 15));
    QVERIFY(bar->isMovable());
    QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    run.Main().OnIdleUpdate();
    QVERIFY(!run.Main().GetCommandAction(cmd::kStop)->isEnabled());
    QVERIFY(run.Main().GetCommandAction(cmd::kRun)->isEnabled());
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) {
            QVERIFY(!action->icon().isNull());
            QVERIFY2(DrawsAnything(action->icon(), bar->iconSize()), qPrintable(action->text()));
        }
}

// A button says what it does: its picture, its prompt in the status bar and its tooltip, and
// the same command in a menu of the program window.
void ShellTest::everyToolbarCommandHasAnIconAPromptAndAMenuRow() {
    CRunningApp run;
    QToolBar* bar = run.Main().GetToolBar();
    const std::set<int> inMenus = MenuBarCommands(run.Main());
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        const int id = action->data().toInt();
        const CCommandDef* def = run.Main().FindCommandDef(id);
        QVERIFY2(def != nullptr, qPrintable(QString::number(id)));
        QVERIFY2(def->icon != nullptr && DrawsAnything(action->icon(), bar->iconSize()),
                 qPrintable(action->text()));
        QVERIFY2(!action->statusTip().isEmpty(), qPrintable(action->text()));
        QVERIFY2(def->prompt != nullptr && std::string(def->prompt).find('\n') != std::string::npos,
                 qPrintable(action->text()));
        QCOMPARE(action->toolTip(),
                 ToQt(std::string(def->prompt).substr(std::string(def->prompt).find('\n') + 1)));
        QVERIFY2(inMenus.count(id) == 1, qPrintable(action->text()));
    }
    QVERIFY(buttons > 0);
    // And a command with a picture has a button.
    for (const CCommandDef& def : res::kResources.commands)
        if (def.icon != nullptr)
            QVERIFY2(std::ranges::find(res::kResources.toolbar.ids, def.id) !=
                         res::kResources.toolbar.ids.end(),
                     def.icon);
}

// Every item of every menu, every key of the accelerator table and every toolbar button is a
// command of the table, made once as one action, with the table's menu text and prompt; no
// command is in the table twice.
void ShellTest::everyMenuRowAndKeyIsACommandOfTheTable() {
    CRunningApp run;
    CMDIFrameWnd& frame = run.Main();
    std::set<int> table;
    for (const CCommandDef& def : res::kResources.commands) {
        QVERIFY2(table.insert(def.id).second, qPrintable(QString::number(def.id)));
        QAction* action = frame.GetCommandAction(def.id);
        QVERIFY2(action != nullptr, qPrintable(QString::number(def.id)));
        if (def.menuText != nullptr && def.id != cmd::kFileMru1) // its text is the file's
            QCOMPARE(action->text(), ToQt(def.menuText));
        if (def.prompt != nullptr)
            QCOMPARE(action->statusTip(),
                     ToQt(std::string(def.prompt).substr(0, std::string(def.prompt).find('\n'))));
    }
    std::set<int> items;
    for (QMenu* menu : frame.findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            const int id = action->data().toInt();
            if (id == 0 || action->menu() != nullptr || frame.GetCommandAction(id) != action)
                continue; // a separator, a submenu, a window of the list or an example
            items.insert(id);
            QVERIFY2(table.count(id) == 1, qPrintable(action->text()));
        }
    QVERIFY(items.size() > 30);
    for (const CAccelDef& accel : res::kResources.accelerators)
        QVERIFY2(table.count(accel.id) == 1, accel.keys);
    for (const int id : res::kResources.toolbar.ids)
        QVERIFY2(id == 0 || table.count(id) == 1, qPrintable(QString::number(id)));
}

void ShellTest::windowIcons() {
    CRunningApp run;
    // The sizes differ by use: 32 pixels for the main window, 16 for the windows inside it.
    QVERIFY(DrawsAnything(run.Main().windowIcon(), QSize(32, 32)));
    QVERIFY(DrawsAnything(run.Main().MDIGetActive()->windowIcon(), QSize(16, 16)));
    QVERIFY(DrawsAnything(run.Main().GetTerminalFrame()->windowIcon(), QSize(16, 16)));
}

void ShellTest::promptsAndTooltips_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("new") << int(cmd::kFileNew) << QString::fromUtf8("Создать новый файл")
                         << QString::fromUtf8("Создать");
    QTest::newRow("save as") << int(cmd::kFileSaveAs)
                             << QString::fromUtf8("Сохранить текущий документ под другим именем")
                             << QString::fromUtf8("Сохранить  как");
    QTest::newRow("print") << int(cmd::kFilePrint)
                           << QString::fromUtf8("Напечатать текущий документ")
                           << QString::fromUtf8("Печать");
    QTest::newRow("print preview")
        << int(cmd::kFilePrintPreview)
        << QString::fromUtf8("Показать страницы документа такими, какими они будут напечатаны")
        << QString::fromUtf8("Предварительный просмотр");
    QTest::newRow("arrange") << int(cmd::kWindowArrange) << QString::fromUtf8("Упорядочтить значки")
                             << QString::fromUtf8("Упорядочить значки");
    QTest::newRow("run") << int(cmd::kRun) << QString::fromUtf8("Выполнение программы")
                         << QString::fromUtf8("Выполнение");
    QTest::newRow("machine step") << int(cmd::kVmStep)
                                  << QString::fromUtf8("Выполнить одну команду ВМ")
                                  << QString::fromUtf8("Шаг ВМ");
    QTest::newRow("step over") << int(cmd::kStepOver)
                               << QString::fromUtf8(
                                      "Выполнить строку текста программы без захода в процедуры")
                               << QString::fromUtf8("Шаг через");
    QTest::newRow("stack") << int(cmd::kStackWindow)
                           << QString::fromUtf8("Открыть окно со стеком виртуальной машины")
                           << QString::fromUtf8("Стек ВМ");
    QTest::newRow("recent file") << int(cmd::kFileMru1)
                                 << QString::fromUtf8("Открыть указанный документ") << QString();
    QTest::newRow("toolbar") << int(cmd::kViewToolbar)
                             << QString::fromUtf8("Показать или скрыть панель инструментов")
                             << QString();
    QTest::newRow("context help")
        << int(cmd::kContextHelp)
        << QString::fromUtf8(
               "Найти тему в справке по текущему контексту в редакторе исходного текста")
        << QString::fromUtf8("Контекстная справка");
}

void ShellTest::promptsAndTooltips() {
    QFETCH(int, id);
    QFETCH(QString, status);
    QFETCH(QString, tooltip);
    CRunningApp run;
    QAction* action = run.Main().GetCommandAction(id);
    QVERIFY(action != nullptr);
    QCOMPARE(action->statusTip(), status);
    // Qt derives a tooltip from the action's text when none was set, so an action without its own
    // still returns something. Comparing that with an empty string would fail.
    if (!tooltip.isEmpty())
        QCOMPARE(action->toolTip(), tooltip);
}

void ShellTest::statusBar() {
    CRunningApp run;
    QStatusBar* bar = run.Main().statusBar();
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    QStringList texts;
    // The indicators are listed by their object names because their text is empty while the key is
    // off. Labels without a name, such as the one with the ready message, are listed by their
    // text.
    for (QLabel* label : labels)
        texts << (label->objectName().isEmpty() ? label->text() : label->objectName());
    QVERIFY(texts.contains(QString::fromUtf8("Готово")));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(run.Main().GetIndicator(i)->objectName(), QStringList({"CAP", "NUM", "SCRL"})[i]);
    // A lock key turns its indicator on.
    Key(run.ActiveEditor(), Qt::Key_ScrollLock);
    // The press alone isn't expected to change the label; the indicators are refreshed by this
    // call, so it is needed after each press.
    run.Main().OnIdleUpdate();
    QCOMPARE(run.Main().GetIndicator(2)->text(), QStringLiteral("SCRL"));
    // A second press turns the lock off again, and the label goes back to an empty text while
    // keeping its object name.
    Key(run.ActiveEditor(), Qt::Key_ScrollLock);
    run.Main().OnIdleUpdate();
    QCOMPARE(run.Main().GetIndicator(2)->text(), QString());
}

void ShellTest::acceleratorTable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("id");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const struct {
        int key, mods, id;
        const char* name;
    } rows[] = {
        {Qt::Key_N, ctrl, cmd::kFileNew, "Ctrl+N"},
        {Qt::Key_O, ctrl, cmd::kFileOpen, "Ctrl+O"},
        {Qt::Key_S, ctrl, cmd::kFileSave, "Ctrl+S"},
        {Qt::Key_P, ctrl, cmd::kFilePrint, "Ctrl+P"},
        {Qt::Key_A, ctrl, cmd::kEditSelectAll, "Ctrl+A"},
        {Qt::Key_C, ctrl, cmd::kEditCopy, "Ctrl+C"},
        {Qt::Key_Insert, ctrl, cmd::kEditCopy, "Ctrl+Insert"},
        {Qt::Key_X, ctrl, cmd::kEditCut, "Ctrl+X"},
        {Qt::Key_Delete, shift, cmd::kEditCut, "Shift+Delete"},
        {Qt::Key_V, ctrl, cmd::kEditPaste, "Ctrl+V"},
        {Qt::Key_Insert, shift, cmd::kEditPaste, "Shift+Insert"},
        {Qt::Key_Z, ctrl, cmd::kEditUndo, "Ctrl+Z"},
        {Qt::Key_Backspace, alt, cmd::kEditUndo, "Alt+Backspace"},
        {Qt::Key_Y, ctrl, cmd::kEditRedo, "Ctrl+Y"},
        {Qt::Key_Z, ctrl | shift, cmd::kEditRedo, "Ctrl+Shift+Z"},
        {Qt::Key_F, ctrl, cmd::kEditFind, "Ctrl+F"},
        {Qt::Key_F3, 0, cmd::kEditFindNext, "F3"},
        {Qt::Key_F3, shift, cmd::kFindPrevious, "Shift+F3"},
        {Qt::Key_H, ctrl, cmd::kEditReplace, "Ctrl+H"},
        {Qt::Key_G, ctrl, cmd::kGoToLine, "Ctrl+G"},
        {Qt::Key_F1, 0, cmd::kContextHelp, "F1"},
        {Qt::Key_F5, 0, cmd::kRun, "F5"},
        {Qt::Key_F5, ctrl, cmd::kRestart, "Ctrl+F5"},
        {Qt::Key_F7, 0, cmd::kCompile, "F7"},
        {Qt::Key_F7, ctrl, cmd::kCheck, "Ctrl+F7"},
        {Qt::Key_F8, 0, cmd::kVmStep, "F8"},
        {Qt::Key_F10, 0, cmd::kStepOver, "F10"},
        {Qt::Key_F10, ctrl, cmd::kRunToCursor, "Ctrl+F10"},
        {Qt::Key_F11, 0, cmd::kStepInto, "F11"},
        {Qt::Key_F11, ctrl, cmd::kStepBack, "Ctrl+F11"},
        {Qt::Key_F8, shift, cmd::kVmStepBack, "Shift+F8"},
        {Qt::Key_F6, 0, cmd::kNextPane, "F6"},
        {Qt::Key_F6, shift, cmd::kPrevPane, "Shift+F6"},
        {Qt::Key_Plus, ctrl, cmd::kZoomIn, "Ctrl++"},
        {Qt::Key_Plus, ctrl | shift, cmd::kZoomIn, "Ctrl+Shift++ (the key of = and +)"},
        {Qt::Key_Equal, ctrl, cmd::kZoomIn, "Ctrl+="},
        {Qt::Key_Minus, ctrl, cmd::kZoomOut, "Ctrl+-"},
        {Qt::Key_0, ctrl, cmd::kZoomNormal, "Ctrl+0"},
        {Qt::Key_Tab, ctrl, cmd::kNextWindow, "Ctrl+Tab"},
        {Qt::Key_Backtab, ctrl | shift, cmd::kPrevWindow, "Ctrl+Shift+Tab"},
        {Qt::Key_Escape, 0, cmd::kCancel, "Esc"},
        {Qt::Key_Return, alt, cmd::kAltEnter, "Alt+Enter"},
        {Qt::Key_Enter, alt, cmd::kAltEnter, "Alt+keypad Enter"},
        {Qt::Key_Delete, ctrl, 0, "Ctrl+Delete"},
        {Qt::Key_F2, 0, 0, "F2"},
        {Qt::Key_A, 0, 0, "A"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.key << row.mods << row.id;
}

void ShellTest::acceleratorTable() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, id);
    CRunningApp run;
    // The event is only built and handed to the search, not sent to a window, so the test learns
    // the command's id without running it.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(run.Main().FindAccelerator(event), id);
}

// Every key a menu item shows, by Qt's own name of the key, runs the item's command; a command
// with a menu item and a key shows one; no key is bound twice.
void ShellTest::menuKeysAreTheirCommandsKeys() {
    CRunningApp run;
    CMDIFrameWnd& frame = run.Main();
    // The ids are split by whether their menu item shows a key. The second loop uses showingNone
    // to find commands that have a key their item doesn't mention.
    std::set<int> showingAKey, showingNone;
    for (QMenu* menu : frame.findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            const int id = action->data().toInt();
            if (id == 0 || frame.GetCommandAction(id) != action)
                continue; // a separator, a submenu or a window of the list
            const QString text = action->text();
            if (!text.contains(QLatin1Char('\t'))) {
                showingNone.insert(id);
                continue;
            }
            // Everything after the first tab is the key: "&Создать\tCtrl+N" gives "Ctrl+N".
            const QString shown = text.section(QLatin1Char('\t'), 1);
            // The portable format doesn't depend on the language of the system. The key is read
            // from the text and written back, and both must be equal, so a name that Qt would
            // spell differently is caught. A count of 1 rules out sequences of several strokes.
            const QKeySequence key = QKeySequence::fromString(shown, QKeySequence::PortableText);
            QVERIFY2(key.count() == 1, qPrintable(text));
            QCOMPARE(key.toString(QKeySequence::PortableText), shown);
            const QKeyEvent event(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
            QVERIFY2(frame.FindAccelerator(event) == id, qPrintable(text));
            showingAKey.insert(id);
        }
    // Without this, the loop above would also succeed if no item showed a key and nothing had been
    // compared.
    QVERIFY(!showingAKey.empty());
    std::set<QString> bound;
    for (const CAccelDef& accel : res::kResources.accelerators) {
        // Each key is read and written again by Qt first, so two spellings of the same key become
        // one string.
        const QString key =
            QKeySequence::fromString(QString::fromLatin1(accel.keys), QKeySequence::PortableText)
                .toString(QKeySequence::PortableText);
        // insert reports false in its second member when the key is already in the set, which is
        // how a key bound twice is found. An empty string means that Qt couldn't make a key of the
        // text.
        QVERIFY2(!key.isEmpty() && bound.insert(key).second, accel.keys);
        // A key whose command has no menu item at all, such as Esc, passes here because its id is
        // in neither set.
        QVERIFY2(showingNone.count(accel.id) == 0, accel.keys);
    }
}

void ShellTest::terminalShowsAndHides() {
    CRunningApp run;
    CMDIChildWnd* editorFrame = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    QVERIFY(!terminal->isHidden());
    QCOMPARE(run.Main().MDIGetActive(), terminal);
    QVERIFY(run.Main().QueryCommand(cmd::kTerminal).checked);
    // QueryCommand works out the state when asked, while the action keeps what it was last given.
    // It needs this refresh before its checked state can be compared.
    run.Main().OnIdleUpdate();
    QVERIFY(run.Main().GetCommandAction(cmd::kTerminal)->isChecked()); // the button shows pressed

    // The same command given again hides the window, and the editor that was active before must
    // become active once more.
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    QVERIFY(terminal->isHidden());
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
    QVERIFY(!run.Main().QueryCommand(cmd::kTerminal).checked);
}

void ShellTest::terminalWindowKeepsTheMenuBar() {
    CRunningApp run;
    // The titles are taken before the terminal is shown. Its window must leave the bar of the
    // program menus in place; what changes is the name in the main window's title.
    const QStringList programMenus = run.Main().GetMenuTitles();
    run.Main().ExecuteCommand(cmd::kTerminal);
    Idle();
    QCOMPARE(run.Main().GetMenuTitles(), programMenus);
    QCOMPARE(run.Main().windowTitle(), QString::fromUtf8("Kavro - Терминал"));
    // The program's commands reach the program the terminal serves.
    QVERIFY(run.Main().QueryCommand(cmd::kRun).enabled);
    QVERIFY(run.Main().QueryCommand(cmd::kClearTerminal).enabled);
}

void ShellTest::closingTheTerminalHidesIt() {
    CRunningApp run;
    CMDIChildWnd* editorFrame = run.Main().MDIGetActive();
    run.Main().ExecuteCommand(cmd::kTerminal);
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    // close returns false because the window refuses to be closed and hides itself instead. The
    // pointer stays valid for the checks that follow, and the last of them shows that the text is
    // still there after hiding and showing.
    QVERIFY(!terminal->close());
    QVERIFY(terminal->isHidden());
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
    QCOMPARE(run.Main().GetTerminalFrame(), terminal); // the same window, not destroyed
    run.Main().ExecuteCommand(cmd::kTerminal);
    QVERIFY(!terminal->isHidden());
    QCOMPARE(run.App().GetTerminal().ReadLines([](const auto& lines) { return lines[0]; }),
             Cp("Терминал эмулятора Kavro."));
}

void ShellTest::terminalRefusesASecondWindowAndClosing() {
    CRunningApp run;
    run.Main().ExecuteCommand(cmd::kTerminal);
    // All four commands are enabled while a program window is active, as the rows of
    // enablingWithAProgramWindow_data say. Here the terminal's window is the active one and turns
    // them off.
    QVERIFY(!run.Main().QueryCommand(cmd::kWindowNew).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kFileClose).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kFileSave).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kFileSaveAs).enabled);
}

void ShellTest::newDocumentsCount() {
    CRunningApp run;
    // Two new documents join the one from the start. The numbers in the titles go on counting, so
    // the last one made, which is active, is "Kavro3".
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    QCOMPARE(int(run.ProgramDocs().size()), 3);
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("Kavro3"));
    QVERIFY(run.boxes.shown.empty()); // no question about the kind of document
}

// Both windows show the one text, each with its own caret; an edit in either shows in the
// other at once, and moves the other's caret with the text.
void ShellTest::newWindowOnAnEditorShowsItsText() {
    CRunningApp run;
    CKavroView* first = run.ActiveEditor();
    Type(first, QStringLiteral("abc"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kWindowNew));
    CKavroView* second = run.ActiveEditor();
    QVERIFY(second != first);
    QCOMPARE(second->GetDocument(), first->GetDocument());
    QCOMPARE(LinesOf(second), QStringList{"abc"});
    QCOMPARE(second->GetCaret(), (TextPos{0, 0}));
    QCOMPARE(first->GetCaret(), (TextPos{0, 3}));
    const auto frames = run.App().GetFrames(run.ActiveDoc());
    QCOMPARE(frames.size(), size_t(2));
    // Typed into, the text differs from its (empty) file: both windows carry the mark.
    QCOMPARE(frames[0]->windowTitle(), QStringLiteral("Kavro1:1 *"));
    QCOMPARE(frames[1]->windowTitle(), QStringLiteral("Kavro1:2 *"));

    first->clearFocus();
    first->DestroyCaret();
    const QImage before = first->viewport()->grab().toImage();
    Type(second, QStringLiteral("X\n"));
    QCOMPARE(LinesOf(first), QStringList({"X", "abc"}));
    QCOMPARE(first->GetCaret(), (TextPos{1, 3})); // it stays after the c
    QVERIFY(first->viewport()->grab().toImage() != before);
    // Emptied from the other window: the caret stays inside the text.
    Key(second, Qt::Key_A, Qt::ControlModifier);
    Key(second, Qt::Key_Delete);
    QCOMPARE(LinesOf(first), QStringList{""});
    QCOMPARE(first->GetCaret(), (TextPos{0, 0}));
    Type(first, QStringLiteral("y"));
    QCOMPARE(LinesOf(second), QStringList{"y"});
}

void ShellTest::windowMenuListsTheWindows() {
    CRunningApp run;
    run.Main().ExecuteCommand(cmd::kFileNew);
    QMenu* windows = run.Main().FindMenu(QString::fromUtf8("Окна"));
    QStringList items = Items(run.Main(), windows);
    QCOMPARE(items.mid(6), Utf8Lines({"-", "&1 Kavro1", "&2 Kavro2"}));
    // The active one is checked; choosing another activates it.
    QList<QAction*> actions = windows->actions();
    QVERIFY(actions.back()->isChecked());
    actions[actions.size() - 2]->trigger();
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("Kavro1"));
}

void ShellTest::toolbarAndStatusBarToggle() {
    CRunningApp run;
    QVERIFY(run.Main().QueryCommand(cmd::kViewToolbar).checked);
    run.Main().ExecuteCommand(cmd::kViewToolbar);
    // isHidden tells whether the widget itself was hidden, while isVisible would also be false
    // whenever a parent isn't shown.
    QVERIFY(run.Main().GetToolBar()->isHidden());
    QVERIFY(!run.Main().QueryCommand(cmd::kViewToolbar).checked);
    run.Main().ExecuteCommand(cmd::kViewStatusBar);
    QVERIFY(run.Main().statusBar()->isHidden());
    QVERIFY(!run.Main().QueryCommand(cmd::kViewStatusBar).checked);
    run.Main().ExecuteCommand(cmd::kViewStatusBar);
    QVERIFY(run.Main().QueryCommand(cmd::kViewStatusBar).checked);
}

void ShellTest::clearTerminalFromAProgramWindow() {
    CRunningApp run;
    // The terminal is cleared without being shown. Its three lines of greeting become a single
    // line, because a cleared terminal still holds one.
    QVERIFY(run.Main().ExecuteCommand(cmd::kClearTerminal));
    QCOMPARE(run.App().GetTerminal().ReadLines([](const auto& lines) { return lines.size(); }),
             size_t(1));
}

void ShellTest::aboutBox() {
    CAboutDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("О программе"));
    QCOMPARE(dialog.GetTextLabel()->text(), QString::fromUtf8("Kavro Версия 1.0 (бета)"));
    QVERIFY(dialog.GetOkButton()->isDefault());
    // show returns at once, where exec would wait for the dialog to be closed, so the click can be
    // sent from the next line. The result is still there to be read after the dialog has closed.
    dialog.show();
    QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc generates for it has to be included here, after the class.
KAVRO_GUI_TEST_MAIN(ShellTest)
#include "ShellTest.moc"
