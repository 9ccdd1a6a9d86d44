// Finding, replacing and going to a line through the real dialogs: modeless, prefilled from the
// editor, telling a miss or a search round the text in the dialog and the status bar without a
// box, and refusing what cannot be searched.
#include "GuiTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>

#include "document/CommandIds.h"
#include "editor/CFindDialog.h"
#include "editor/CGoToLineDialog.h"

using namespace guitest;

namespace {
// Drives the find, replace and go-to-line dialogs of a running application by keys and button
// clicks, then reads the outcome from the editor's selection, the dialog's message and the status
// bar. Widgets are looked up by object name, and a missing one ends the whole test program through
// qFatal, so renaming one in a dialog breaks the tests here. CFindFixture ties one editor to
// whichever find dialog is current. A test makes its CRunningApp first, fills the editor, places
// the caret where the start matters, and only then opens a dialog.
template <typename Widget>
Widget* Part(QWidget* dialog, const char* name) {
    auto* part = dialog->findChild<Widget*>(QString::fromLatin1(name));
    if (part == nullptr)
        qFatal("no %s in the dialog", name);
    return part;
}

// A program of 300 lines, "цель" written on line 250 only.
QStringList LongProgram() {
    // The line is numbered from 0 and holds the word twice, at column 9 in small letters and at
    // column 17 in capitals, so a search without case has two matches there.
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << (i == 250 ? QString::fromUtf8("    x := цель; % ЦЕЛЬ")
                           : QStringLiteral("    x := 1;"));
    return lines;
}

QString Status(CRunningApp& run) {
    return run.Main().statusBar()->currentMessage();
}

// Keeps the editor that was active when it was made and a reference to the application, which must
// outlive it. The dialog is asked for anew in each call; Click and Message need one to exist, so
// Open comes first.
struct CFindFixture {
    explicit CFindFixture(CRunningApp& run) : run(run), view(run.ActiveEditor()) {}
    // Opens the dialog with Ctrl+F (or Ctrl+H) and types the text to find.
    CFindDialog* Open(const QString& text, bool replace = false) {
        Key(view, replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
        CFindDialog* dialog = CFindDialog::Current();
        // A null QString leaves the text the dialog prefilled, which is how a test reads it; an
        // empty but not null string would overwrite it.
        if (dialog != nullptr && !text.isNull())
            Part<QLineEdit>(dialog, "findText")->setText(text);
        return dialog;
    }
    // click() does nothing on a disabled button, so a test sees then that nothing has changed.
    void Click(const char* button) { Part<QPushButton>(CFindDialog::Current(), button)->click(); }
    QString Message() { return Part<QLabel>(CFindDialog::Current(), "message")->text(); }
    QString Selected() { return ToQt(view->GetSelectedText()); }

    CRunningApp& run;
    CKavroView* view;
};
} // namespace

class EditorSearchTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void findSelectsTheMatchAndScrollsToIt();
    void theDialogIsPrefilled_data();
    void theDialogIsPrefilled();
    void optionsAndDirection_data();
    void optionsAndDirection();
    void aMissIsToldWithoutABox();
    void aSearchRoundTheTextIsNoted();
    void f3RepeatsAndShiftF3SearchesBack();
    void f3WithoutASearchOpensTheDialog();
    void badInputIsRefused();
    void replaceAndReplaceAll();
    void replaceAllIsOneUndoStep();
    void aCommandsMessageGoesAtTheNextCommandOrSoon();
    void goToLine_data();
    void goToLine();
};

// Runs after each test function and each data row, when the test's local CRunningApp is already
// destroyed, also after a failed check.
void EditorSearchTest::cleanup() {
    // The dialogs go with the main window; the last search stays for the next test.
    QVERIFY(CFindDialog::Current() == nullptr);
    QVERIFY(CGoToLineDialog::Current() == nullptr);
}

void EditorSearchTest::findSelectsTheMatchAndScrollsToIt() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, LongProgram());
    CFindDialog* dialog = find.Open(QString::fromUtf8("цель"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Поиск"));
    QCOMPARE(Part<QCheckBox>(dialog, "matchCase")->text(), QString::fromUtf8("С учётом регистра"));
    QCOMPARE(Part<QCheckBox>(dialog, "wholeWord")->text(), QString::fromUtf8("Слово целиком"));
    QCOMPARE(Part<QRadioButton>(dialog, "up")->text(), QString::fromUtf8("Вверх"));
    QCOMPARE(Part<QRadioButton>(dialog, "down")->text(), QString::fromUtf8("Вниз"));
    QVERIFY(Part<QRadioButton>(dialog, "down")->isChecked());
    find.Click("findNext");
    // The anchor is at the match's start and the caret behind its end: four letters from column 9
    // end at 13.
    QCOMPARE(find.view->GetAnchor(), (TextPos{250, 9}));
    QCOMPARE(find.view->GetCaret(), (TextPos{250, 13}));
    const int top = find.view->GetScrollPosition().y();
    const int line = 250 * find.view->GetLineHeight();
    // The whole line must be in view: its top not above the scroll position, its bottom not below
    // the viewport.
    QVERIFY(line >= top &&
            line + find.view->GetLineHeight() <= top + find.view->viewport()->height());
    QVERIFY(find.Message().isEmpty());
    QVERIFY(run.boxes.shown.empty());
    // Still open: the next search goes on from the match, to the one without case.
    find.Click("findNext");
    QCOMPARE(find.view->GetAnchor(), (TextPos{250, 17}));
    QVERIFY(dialog->isVisible());
}

void EditorSearchTest::theDialogIsPrefilled_data() {
    QTest::addColumn<QPoint>("anchor"); // x column, y line
    QTest::addColumn<QPoint>("caret");
    QTest::addColumn<QString>("text");
    QTest::newRow("the word at the caret")
        << QPoint(3, 0) << QPoint(3, 0) << QString::fromUtf8("печать");
    QTest::newRow("the selection") << QPoint(1, 0) << QPoint(4, 0) << QString::fromUtf8("еча");
    // Column 11 is the end of "печать(xy) ", behind a blank, so no word touches the caret.
    QTest::newRow("no word: the last text stays")
        << QPoint(11, 0) << QPoint(11, 0) << QString::fromUtf8("прежний");
    QTest::newRow("a selection over lines: the last text stays")
        << QPoint(2, 0) << QPoint(1, 1) << QString::fromUtf8("прежний");
}

void EditorSearchTest::theDialogIsPrefilled() {
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, caret);
    QFETCH(QString, text);
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"печать(xy) ", "abc"}));
    // Typing the text and closing is enough for it to be remembered; no search is made. The last
    // two data rows expect it back.
    find.Open(QString::fromUtf8("прежний"))->close();
    find.view->MoveCaret(anchor.y(), anchor.x(), false);
    // Where caret and anchor are the same point this extends by nothing, so the selection stays
    // empty and the word at the caret counts.
    find.view->MoveCaret(caret.y(), caret.x(), true);
    CFindDialog* dialog = find.Open(QString());
    QCOMPARE(Part<QLineEdit>(dialog, "findText")->text(), text);
}

void EditorSearchTest::optionsAndDirection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QPoint>("found"); // its start: x column, y line
    // From the caret at the start of line 1.
    QTest::newRow("without case") << QString::fromUtf8("ЁЖ") << false << false << false
                                  << QPoint(0, 1);
    QTest::newRow("with case") << QString::fromUtf8("ЁЖ") << true << false << false << QPoint(6, 2);
    // "ёжик" only begins with the word, so it is passed over, and the capitals match because case
    // is off.
    QTest::newRow("whole word") << QString::fromUtf8("ёж") << false << true << false
                                << QPoint(6, 2);
    QTest::newRow("up") << QString::fromUtf8("ёж") << false << false << true << QPoint(3, 0);
}

void EditorSearchTest::optionsAndDirection() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, up);
    QFETCH(QPoint, found);
    CRunningApp run;
    CFindFixture find(run);
    // In Unicode ё and Ё stand outside the ranges а-я and А-Я, so folding case by those ranges
    // alone would miss them.
    SetLines(find.view, Utf8Lines({"да ёж", "ёжик", "ещё и ЁЖ"}));
    find.view->MoveCaret(1, 0, false);
    CFindDialog* dialog = find.Open(text);
    // Both boxes and the direction are set in each row, so no row depends on what the dialog
    // opened with.
    Part<QCheckBox>(dialog, "matchCase")->setChecked(matchCase);
    Part<QCheckBox>(dialog, "wholeWord")->setChecked(wholeWord);
    Part<QRadioButton>(dialog, up ? "up" : "down")->setChecked(true);
    find.Click("findNext");
    QCOMPARE(find.view->GetAnchor(), (TextPos{found.y(), found.x()}));
}

void EditorSearchTest::aMissIsToldWithoutABox() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"abc"}));
    // Away from the start of the text, so a miss that moved the caret would show.
    find.view->MoveCaret(0, 1, false);
    find.Open(QString::fromUtf8("дельта"));
    find.Click("findNext");
    QCOMPARE(find.Message(), QString::fromUtf8("Не найдено: «дельта»"));
    QCOMPARE(Status(run), find.Message());
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(find.view->GetCaret(), (TextPos{0, 1}));
}

void EditorSearchTest::aSearchRoundTheTextIsNoted() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"ab x", "y"}));
    // The one match lies above the caret, so a search down reaches it only by going round the end.
    find.view->MoveCaret(1, 0, false);
    find.Open(QStringLiteral("ab"));
    find.Click("findNext");
    QCOMPARE(find.view->GetAnchor(), (TextPos{0, 0}));
    QCOMPARE(Status(run), QString::fromUtf8("Поиск дошёл до конца текста и продолжен с начала"));
    QCOMPARE(find.Message(), Status(run));
}

void EditorSearchTest::f3RepeatsAndShiftF3SearchesBack() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"a x", "x", "b x"}));
    find.Open(QStringLiteral("x"));
    find.Click("findNext");
    QCOMPARE(find.view->GetAnchor(), (TextPos{0, 2}));
    // F3 must repeat the search with the dialog closed, from the editor alone.
    CFindDialog::Current()->close();
    Key(find.view, Qt::Key_F3);
    QCOMPARE(find.view->GetAnchor(), (TextPos{1, 0}));
    Key(find.view, Qt::Key_F3);
    QCOMPARE(find.view->GetAnchor(), (TextPos{2, 2}));
    // Searching back skips the match that is selected now and takes the one before it.
    Key(find.view, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(find.view->GetAnchor(), (TextPos{1, 0}));
    Key(find.view, Qt::Key_F3, Qt::ShiftModifier);
    Key(find.view, Qt::Key_F3, Qt::ShiftModifier); // round to the end
    QCOMPARE(find.view->GetAnchor(), (TextPos{2, 2}));
    QCOMPARE(Status(run), QString::fromUtf8("Поиск дошёл до начала текста и продолжен с конца"));
    QCOMPARE(LinesOf(find.view), Utf8Lines({"a x", "x", "b x"}));
}

void EditorSearchTest::f3WithoutASearchOpensTheDialog() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"слово"}));
    Key(find.view, Qt::Key_F3); // no search made yet
    QVERIFY(CFindDialog::Current() != nullptr && CFindDialog::Current()->isVisible());
    QCOMPARE(Part<QLineEdit>(CFindDialog::Current(), "findText")->text(),
             QString::fromUtf8("слово"));
}

void EditorSearchTest::badInputIsRefused() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"a b"}));
    find.view->MoveCaret(0, 1, false);
    find.Open(QString());
    // Open may have prefilled the word next to the caret, so the text is cleared by hand.
    Part<QLineEdit>(CFindDialog::Current(), "findText")->clear();
    find.Click("findNext"); // an empty text: nothing happens
    QVERIFY(find.Message().isEmpty());
    QCOMPARE(find.view->GetCaret(), (TextPos{0, 1}));
    // The b is in the text but Ω is not in Windows-1251, so the message must name the encoding
    // instead of reporting a miss.
    Part<QLineEdit>(CFindDialog::Current(), "findText")->setText(QString::fromUtf8("bΩ"));
    find.Click("findNext");
    QVERIFY(find.Message().contains(QStringLiteral("Windows-1251")));
    QCOMPARE(find.view->GetCaret(), (TextPos{0, 1}));
    // The replacement is checked as well.
    find.Open(QStringLiteral("b"), true);
    Part<QLineEdit>(CFindDialog::Current(), "replaceText")->setText(QString::fromUtf8("\u263A"));
    find.Click("replaceAll");
    QVERIFY(find.Message().contains(QStringLiteral("Windows-1251")));
    QCOMPARE(LinesOf(find.view), Utf8Lines({"a b"}));
    QVERIFY(run.boxes.shown.empty());
}

void EditorSearchTest::replaceAndReplaceAll() {
    CRunningApp run;
    CFindFixture find(run);
    // With whole words and no case, three matches: "кот", "Кот" and "КОТ". "котик" must survive.
    SetLines(find.view, Utf8Lines({"кот и Кот", "котик", "КОТ"}));
    CFindDialog* dialog = find.Open(QString::fromUtf8("кот"), true);
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Замена"));
    QCOMPARE(dialog->GetMode(), CFindDialog::Mode::Replace);
    Part<QLineEdit>(dialog, "replaceText")->setText(QString::fromUtf8("пёс"));
    Part<QCheckBox>(dialog, "wholeWord")->setChecked(true);
    find.Click("replace"); // nothing selected yet: it finds
    QCOMPARE(find.Selected(), QString::fromUtf8("кот"));
    find.Click("replace"); // replaces, and finds the next
    QCOMPARE(LinesOf(find.view), Utf8Lines({"пёс и Кот", "котик", "КОТ"}));
    QCOMPARE(find.Selected(), QString::fromUtf8("Кот"));
    // One of the three is replaced already, so this counts 2. The replacement goes in as typed,
    // without taking over the capitals.
    find.Click("replaceAll");
    QCOMPARE(LinesOf(find.view), Utf8Lines({"пёс и пёс", "котик", "пёс"}));
    QCOMPARE(find.Message(), QString::fromUtf8("Заменено вхождений: 2"));
    QCOMPARE(Status(run), find.Message());
    find.Click("replaceAll");
    QCOMPARE(find.Message(), QString::fromUtf8("Не найдено: «кот»"));
    QVERIFY(run.boxes.shown.empty());
}

void EditorSearchTest::replaceAllIsOneUndoStep() {
    CRunningApp run;
    CFindFixture find(run);
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("a a");
    SetLines(find.view, lines);
    // An edit of its own before the replacing, to show that one undo stops short of it.
    Type(find.view, QStringLiteral("q"));
    find.Open(QStringLiteral("a"), true);
    Part<QLineEdit>(CFindDialog::Current(), "replaceText")->setText(QStringLiteral("bb"));
    find.Click("replaceAll");
    // 50 lines of two make 100, the a in "qa" included, so the count holds only with whole words
    // off.
    QCOMPARE(find.Message(), QString::fromUtf8("Заменено вхождений: 100"));
    QCOMPARE(LinesOf(find.view).last(), QStringLiteral("bb bb"));
    QVERIFY(run.ActiveDoc()->IsModified());
    Key(find.view, Qt::Key_Z, Qt::ControlModifier);
    // One undo brings back the first and the last line together, and the typed q stays.
    QCOMPARE(LinesOf(find.view).first(), QStringLiteral("qa a"));
    QCOMPARE(LinesOf(find.view).last(), QStringLiteral("a a"));
    Key(find.view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(LinesOf(find.view).last(), QStringLiteral("bb bb"));
}

// "Заменено вхождений" is news of one command: the next command takes it away, and so do a few
// seconds without one.
void EditorSearchTest::aCommandsMessageGoesAtTheNextCommandOrSoon() {
    CRunningApp run;
    CFindFixture find(run);
    SetLines(find.view, Utf8Lines({"кот и кот"}));
    const QString replaced = QString::fromUtf8("Заменено вхождений: 2");
    find.Open(QString::fromUtf8("кот"), true);
    Part<QLineEdit>(CFindDialog::Current(), "replaceText")->setText(QString::fromUtf8("пёс"));
    find.Click("replaceAll");
    QCOMPARE(Status(run), replaced);
    QVERIFY(run.Main().ExecuteCommand(cmd::kEditSelectAll));
    QCOMPARE(Status(run), QString());
    find.Click("replaceAll");
    QCOMPARE(Status(run), QString::fromUtf8("Не найдено: «кот»"));
    Idle(1000);
    QCOMPARE(Status(run), QString::fromUtf8("Не найдено: «кот»"));
    QTRY_COMPARE_WITH_TIMEOUT(Status(run), QString(), 8000);
}

void EditorSearchTest::goToLine_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("line");
    QTest::newRow("a line") << 5 << 4;
    QTest::newRow("the first") << 1 << 0;
    QTest::newRow("past the text: the last") << 1000 << 99;
}

void EditorSearchTest::goToLine() {
    QFETCH(int, number);
    QFETCH(int, line);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("  %1").arg(i);
    SetLines(view, lines);
    view->MoveCaret(30, 2, false);
    QCOMPARE(run.Main().GetCommandAction(cmd::kGoToLine)->text(),
             QString::fromUtf8("Пере&йти к строке...\tCtrl+G"));
    Key(view, Qt::Key_G, Qt::ControlModifier);
    CGoToLineDialog* dialog = CGoToLineDialog::Current();
    QVERIFY(dialog != nullptr && dialog->isVisible() && !dialog->isModal());
    // Its title shows whole, with the window manager's icon and buttons beside it.
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Переход к строке"));
    QVERIFY(dialog->width() >=
            dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 150);
    auto* spin = Part<QSpinBox>(dialog, "line");
    QCOMPARE(spin->value(), 31);
    spin->setValue(number);
    Part<QPushButton>(dialog, "go")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(view->GetCaret(), (TextPos{line, 0}));
    const int top = view->GetScrollPosition().y();
    QVERIFY(line * view->GetLineHeight() >= top);
}

KAVRO_GUI_TEST_MAIN(EditorSearchTest)
#include "EditorSearchTest.moc"
