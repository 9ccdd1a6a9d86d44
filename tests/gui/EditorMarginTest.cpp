// The line-number margin beside the editor's text and the debugger's marks in it, and what
// double and triple clicks select.
#include "GuiTestSupport.h"

#include <QSettings>

#include "document/CommandIds.h"
#include "editor/CLineNumberMargin.h"
#include "platform/SysColor.h"

using namespace guitest;

namespace {
// The marks are found by these exact colours, so they have to match what the margin paints: red
// for a breakpoint, green for the paused line.
const QColor kRed(255, 0, 0);
const QColor kMarker(0, 160, 0);

// Renders the widget itself instead of reading the screen. The common format without alpha lets
// two shots be compared pixel by pixel.
QImage Shot(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The margin's row of a line in sight, and its column of marks.
QRect Row(const CKavroView* view, int line) {
    const int lh = view->GetLineHeight();
    return QRect(0, line * lh - view->GetScrollPosition().y(), view->GetMargin()->width(), lh);
}
QRect MarkColumn(const CKavroView* view, int line) {
    QRect row = Row(view, line);
    // The marks have a square at the left of the row, as wide as the line is high; the number is
    // drawn outside it.
    row.setWidth(view->GetLineHeight());
    return row;
}

// The pixels of a row that are not the margin's background: its number's, its marks'.
int Ink(const QImage& image, const QRect& rect) {
    // A row partly or wholly out of the image is cut to what is there; with nothing left the area
    // is 0.
    const QRect inside = rect.intersected(image.rect());
    // Counting what is not background also catches the blended pixels at the edges of the digits,
    // which have no fixed colour.
    return inside.width() * inside.height() -
           CountColour(image, inside, GetSysColor(SysColor::ButtonFace));
}

QStringList Numbered(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("x := %1;").arg(i);
    return lines;
}

// The middle of a character's cell, clear of both its boundaries: column 6 at a width of 8 gives 6
// * 8 + 4 = 52. Scrolling is not taken into account, so the text has to be at its start.
QPoint Cell(const CKavroView* view, int line, int column) {
    return QPoint(column * view->GetCharWidth() + view->GetCharWidth() / 2,
                  line * view->GetLineHeight() + view->GetLineHeight() / 2);
}

// The tests address these lines by index from 0: 2 and 3 are assignments that can hold a
// breakpoint, and 5 is a comment behind the end of the program. Adding or moving a line shifts
// those numbers.
const char* const kProgram = "программа\n"
                             "ф32 s := 0;\n"
                             "s := 1;\n"
                             "s := 2\n"
                             "конец\n"
                             "% после конца";
} // namespace

class EditorMarginTest : public QObject {
    Q_OBJECT

private slots:
    void numbersAreDrawnAndScrollWithTheText();
    void theTextKeepsItsOwnArea();
    void theMenuItemHidesAndShowsIt();
    void aClickInTheMarginTogglesABreakpoint();
    void f9ShowsAMarkAndACompileCanLeaveItHollow();
    void thePausedLineIsMarked();
    void doubleClickSelectsTheWordTripleClickTheLine();
};

void EditorMarginTest::numbersAreDrawnAndScrollWithTheText() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Numbered(150));
    CLineNumberMargin* margin = view->GetMargin();
    QVERIFY(margin->isVisible());
    // QRect::right() is the last column inside the rectangle, so one more is the first beside it:
    // margin and text touch without a gap or an overlap.
    QCOMPARE(margin->geometry().right() + 1, view->viewport()->geometry().left());
    QCOMPARE(margin->height(), view->viewport()->height());
    QVERIFY(margin->width() >= margin->WidthFor(150));
    const QImage before = Shot(margin);
    for (int line : {0, 5, 9})
        QVERIFY(Ink(before, Row(view, line)) > 0);
    // Scrolled by five lines, the top row shows what the sixth showed.
    const int lh = view->GetLineHeight();
    view->ScrollToPosition(QPoint(0, 5 * lh));
    const QImage after = Shot(margin);
    QCOMPARE(after.copy(QRect(0, 0, margin->width(), lh)),
             before.copy(QRect(0, 5 * lh, margin->width(), lh)));
    // The comparison above would also hold if all rows looked alike, so the top row must differ
    // from what it was before scrolling.
    QVERIFY(after.copy(QRect(0, 0, margin->width(), lh)) !=
            before.copy(QRect(0, 0, margin->width(), lh)));
    // Below the text's last line, nothing is drawn.
    SetLines(view, Numbered(2));
    // Row 3 lies beyond the two lines that are left, so it has to be plain background.
    QCOMPARE(Ink(Shot(margin), Row(view, 3)), 0);
}

// The margin stands beside the text: the text's pixels and origin are as without it.
void EditorMarginTest::theTextKeepsItsOwnArea() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, QString::fromUtf8(kProgram));
    // A caret or a focus change seen in one shot but not in the other would make them differ, so
    // both are taken without them.
    view->clearFocus();
    view->DestroyCaret();
    const QImage with = Shot(view->viewport());
    CShlView::ShowLineNumbers(false);
    const QImage without = Shot(view->viewport());
    // The switch is static and not bound to this view. It is set back before the checks, because a
    // failed check returns at once and would leave the numbers off for the tests after it.
    CShlView::ShowLineNumbers(true);
    QVERIFY(without.width() > with.width());
    // The text area is wider without the margin, so only its left part, as large as the first
    // shot, is compared.
    QCOMPARE(without.copy(with.rect()), with);
}

void EditorMarginTest::theMenuItemHidesAndShowsIt() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    // The test relies on the numbers being shown at the start; the command toggles them.
    QVERIFY(run.Main().QueryCommand(cmd::kViewLineNumbers).checked);
    QVERIFY(run.Main().ExecuteCommand(cmd::kViewLineNumbers));
    QVERIFY(!view->GetMargin()->isVisible());
    QCOMPARE(view->viewport()->geometry().left(), 0);
    QVERIFY(!run.Main().QueryCommand(cmd::kViewLineNumbers).checked);
    QCOMPARE(QSettings().value(QStringLiteral("Settings/LineNumbers")).toBool(), false);
    // Every editor follows, and new ones start as chosen.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    // The active editor is now the new one, while view still points to the first; both are checked
    // together after the next toggle.
    QVERIFY(!run.ActiveEditor()->GetMargin()->isVisible());
    QVERIFY(run.Main().ExecuteCommand(cmd::kViewLineNumbers));
    QVERIFY(view->GetMargin()->isVisible() && run.ActiveEditor()->GetMargin()->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("Settings/LineNumbers")).toBool(), true);
}

void EditorMarginTest::aClickInTheMarginTogglesABreakpoint() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, QString::fromUtf8(kProgram));
    CLineNumberMargin* margin = view->GetMargin();
    // The centre of the whole row lies outside the column of marks if the margin is more than
    // twice as wide as a line is high, so the click is aimed at the row and not at the mark.
    const QPoint third = Row(view, 2).center();
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, third);
    QCOMPARE(run.ActiveDoc()->GetBreakpoints().Lines(), std::vector<int32_t>{2});
    // The size of the mark depends on the line height, so a lower bound is enough here, while the
    // row above must have no red at all.
    QVERIFY(CountColour(Shot(margin), MarkColumn(view, 2), kRed) > 10);
    QCOMPARE(CountColour(Shot(margin), MarkColumn(view, 1), kRed), 0);
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, third);
    QVERIFY(run.ActiveDoc()->GetBreakpoints().Lines().empty());
    QCOMPARE(CountColour(Shot(margin), MarkColumn(view, 2), kRed), 0);
    // Below the text a click sets nothing.
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, Row(view, 20).center());
    QVERIFY(run.ActiveDoc()->GetBreakpoints().Lines().empty());
}

void EditorMarginTest::f9ShowsAMarkAndACompileCanLeaveItHollow() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, QString::fromUtf8(kProgram));
    // F9 acts on the line of the caret, so the caret goes there first.
    view->MoveCaret(2, 0, false);
    Key(view, Qt::Key_F9);
    const QRect mark = MarkColumn(view, 2);
    // The filled mark's count of red pixels is the measure for the hollow one: an outline must
    // have some red, but less than this, and none at its centre.
    const int disc = CountColour(Shot(view->GetMargin()), mark, kRed);
    QVERIFY(disc > 10);
    QVERIFY(Shot(view->GetMargin()).pixelColor(mark.center()) == kRed);
    // After the program's end no line has commands: the compile leaves its mark hollow.
    view->MoveCaret(5, 0, false);
    Key(view, Qt::Key_F9);
    Key(view, Qt::Key_F7);
    QVERIFY(run.ActiveDoc()->GetBreakpoints().IsHollow(5));
    const QImage image = Shot(view->GetMargin());
    const QRect hollow = MarkColumn(view, 5);
    QVERIFY(CountColour(image, hollow, kRed) > 0);
    QVERIFY(CountColour(image, hollow, kRed) < disc);
    QVERIFY(image.pixelColor(hollow.center()) != kRed);
    // Neither the breakpoints nor the compile may have brought up a message box.
    QVERIFY(run.boxes.shown.empty());
}

void EditorMarginTest::thePausedLineIsMarked() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(view, QString::fromUtf8(kProgram));
    doc->ToggleBreakpoint(3);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    const QImage image = Shot(view->GetMargin());
    QVERIFY(CountColour(image, Row(view, 3), kMarker) > 0);
    QCOMPARE(CountColour(image, Row(view, 2), kMarker), 0);
    // Marker and breakpoint share the row, and the marker must not cover all of the red.
    QVERIFY(CountColour(image, MarkColumn(view, 3), kRed) > 0);
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    Idle();
    QCOMPARE(CountColour(Shot(view->GetMargin()), Row(view, 3), kMarker), 0);
}

void EditorMarginTest::doubleClickSelectsTheWordTripleClickTheLine() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"если абв := 12 то", "конец"}));
    QWidget* port = view->viewport();
    // The word takes columns 5 to 7, so column 6 is its middle letter, and the caret ends behind
    // it at column 8.
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 0, 6));
    QCOMPARE(ToQt(view->GetSelectedText()), QString::fromUtf8("абв"));
    // TextPos is line, then column. The outer parentheses are needed because the comma inside the
    // braces would otherwise split the macro's argument.
    QCOMPARE(view->GetCaret(), (TextPos{0, 8}));
    // Coming right after the double click and at the same place, this press counts as the third
    // click.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 0, 6));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 0, 6));
    QCOMPARE(view->GetAnchor(), (TextPos{0, 0}));
    QCOMPARE(view->GetCaret(), (TextPos{1, 0}));
    // A fourth click is a click again.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 0, 2));
    QVERIFY(!view->HasSelection());
    // On the last line the line goes to its end; a double click on blanks takes them.
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 0, 4));
    QCOMPARE(ToQt(view->GetSelectedText()), QStringLiteral(" "));
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 1, 1));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, Cell(view, 1, 1));
    QCOMPARE(ToQt(view->GetSelectedText()), QString::fromUtf8("конец"));
}

KAVRO_GUI_TEST_MAIN(EditorMarginTest)
#include "EditorMarginTest.moc"
