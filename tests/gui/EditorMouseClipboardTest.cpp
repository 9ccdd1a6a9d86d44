// The mouse, the clipboard and context help through the real editor window.
#include "GuiTestSupport.h"

#include <QClipboard>
#include <QMimeData>
#include <QStatusBar>

#include "platform/CClipboard.h"

using namespace guitest;

namespace {
// The buffer's text has CR LF after each line, the last one included, which is why the expected
// strings end with "\r\n".
std::string Text(const CKavroView* view) {
    return view->GetBuffer().GetText();
}

// The client point of a character boundary, shifted by `dx` pixels.
QPoint At(const CKavroView* view, int line, int column, int dx = 0) {
    // A boundary lies at column times width, and two pixels down keep the point inside the row. At
    // a width of 8, column 2 with a shift of -3 is 13, still nearer to 16 than to 8. Scrolling is
    // not counted in.
    return {column * view->GetCharWidth() + dx, line * view->GetLineHeight() + 2};
}

TextPos Caret(const CKavroView* view) {
    return view->GetCaret();
}
} // namespace

class EditorMouseClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void clickGoesToTheNearestBoundary_data();
    void clickGoesToTheNearestBoundary();
    void dragSelectsAndClamps();
    void clickOnTheCaretKeepsTheSelection();
    void copyPutsUnicodeWithLineFeeds();
    void copyWithoutSelectionPlacesEmptyText();
    void cutRemovesAndMarks();
    void pasteConvertsAtTheEdge_data();
    void pasteConvertsAtTheEdge();
    void pasteReplacesTheSelectionAndEndsAfterIt();
    void pasteWithoutTextDoesNothing();
    void clipboardConversions_data();
    void clipboardConversions();
    void contextHelpLooksUpTheWord_data();
    void contextHelpLooksUpTheWord();
    void helpTopicsOpensTheContents();
};

void EditorMouseClipboardTest::clickGoesToTheNearestBoundary_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("expected");
    QTest::newRow("on a boundary") << 2 << 0 << 2;
    // A shift of three pixels must stay under half a character's width, or the nearest boundary
    // would be another one.
    QTest::newRow("just right of it") << 2 << 3 << 2;
    QTest::newRow("just left of it") << 2 << -3 << 2;
    // Column 40 is far to the right of "abcdef", so the caret stops at its end, column 6.
    QTest::newRow("beyond the end of the line") << 40 << 0 << 6;
}

void EditorMouseClipboardTest::clickGoesToTheNearestBoundary() {
    QFETCH(int, column);
    QFETCH(int, dx);
    QFETCH(int, expected);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcdef", "gh"}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(view, 0, column, dx));
    QCOMPARE(Caret(view).line, 0);
    QCOMPARE(Caret(view).column, expected);
    QVERIFY(!view->HasSelection());
}

void EditorMouseClipboardTest::dragSelectsAndClamps() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcdef", "gh"}));
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, At(view, 0, 2));
    QTest::mouseMove(port, At(view, 1, 1));
    // Qt sends moves with the button state of the last press.
    QMouseEvent move(QEvent::MouseMove, QPointF(At(view, 1, 1)),
                     port->mapToGlobal(QPointF(At(view, 1, 1))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QCOMPARE(view->GetAnchor().column, 2);
    QCOMPARE(Caret(view).line, 1);
    QCOMPARE(Caret(view).column, 1);
    // From column 2 of the first line to column 1 of the second: "cdef", the line break as CR LF,
    // and "g". With a selection, the context word is the selected text.
    QCOMPARE(view->GetContextWord(), Cp("cdef\r\ng"));

    // Far above the text: (0,0); far below: the end of the text.
    const QPoint above(5, -3 * view->GetLineHeight());
    QMouseEvent up(QEvent::MouseMove, QPointF(above), port->mapToGlobal(QPointF(above)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &up);
    QCOMPARE(Caret(view).line, 0);
    QCOMPARE(Caret(view).column, 0);
    const QPoint below(5, 30 * view->GetLineHeight());
    QMouseEvent down(QEvent::MouseMove, QPointF(below), port->mapToGlobal(QPointF(below)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &down);
    QCOMPARE(Caret(view).line, 1);
    QCOMPARE(Caret(view).column, 2);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, below);
    // The press takes the mouse for the drag, and the release has to give it back.
    QVERIFY(!view->HasCapture());
    QCOMPARE(view->GetAnchor().column, 2); // the anchor stayed where the press was
}

void EditorMouseClipboardTest::clickOnTheCaretKeepsTheSelection() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcdef"}));
    view->MoveCaret(0, 1, false);
    view->MoveCaret(0, 4, true);
    // The click hits the boundary where the caret already stands, so it counts as no move and the
    // selection from 1 to 4 remains. The anchor is checked as well, because it is what a collapse
    // would change.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(view, 0, 4));
    QVERIFY(view->HasSelection());
    QCOMPARE(view->GetAnchor().column, 1);
}

void EditorMouseClipboardTest::copyPutsUnicodeWithLineFeeds() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"абв", "где"}));
    view->MoveCaret(0, 1, false);
    view->MoveCaret(1, 2, true);
    Key(view, Qt::Key_Insert, Qt::ControlModifier);
    // Inside the editor the lines are parted by CR LF and the letters are windows-1251 bytes; on
    // the clipboard they are Unicode with a single line feed.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("бв\nгд"));
    QCOMPARE(Text(view), Cp("абв\r\nгде\r\n")); // copying changes nothing
}

void EditorMouseClipboardTest::copyWithoutSelectionPlacesEmptyText() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    // The old text shows whether the copy did anything: it must be replaced, not left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    Key(view, Qt::Key_C, Qt::ControlModifier);
    // An emptied clipboard would return an empty string too. This check tells it from a clipboard
    // that holds an empty text.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void EditorMouseClipboardTest::cutRemovesAndMarks() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcd", "ef"}));
    run.ActiveDoc()->SetModifiedFlag(false);
    view->MoveCaret(1, 1, false);
    view->MoveCaret(0, 2, true); // a selection made backwards
    Key(view, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cd\ne"));
    // "ab" from the first line and "f" from the second become one line.
    QCOMPARE(Text(view), std::string("abf\r\n"));
    // The caret ends at the start of the removed range, the same as for a selection made forwards.
    QCOMPARE(Caret(view).column, 2);
    QVERIFY(!view->HasSelection());
    QVERIFY(run.ActiveDoc()->IsModified());
}

void EditorMouseClipboardTest::pasteConvertsAtTheEdge_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<QString>("status"); // what the status bar says after it
    const QString replaced =
        QString::fromUtf8("Символов, которых нет в кодировке Windows-1251, заменено на «?»: %1");
    QTest::newRow("line feeds start lines")
        << QStringLiteral("x\ny") << std::string("ax\r\nyb\r\n") << 1 << 1 << QString();
    QTest::newRow("CR LF starts one line")
        << QStringLiteral("x\r\ny") << std::string("ax\r\nyb\r\n") << 1 << 1 << QString();
    QTest::newRow("a tab becomes four spaces")
        << QStringLiteral("x\ty") << std::string("ax    yb\r\n") << 0 << 7 << QString();
    QTest::newRow("cyrillic to windows-1251")
        << QString::fromUtf8("ж") << Cp("a\u0436b\r\n") << 0 << 2 << QString();
    QTest::newRow("a character without a byte becomes ? and is told")
        << QString::fromUtf8("x\u03A9y") << std::string("ax?yb\r\n") << 0 << 4 << replaced.arg(1);
    // π of the help's programs, and a character beyond the 16 bits: one mark each.
    QTest::newRow("each character is one mark")
        << QString::fromUtf8("2\u03C0 \U0001F600") << std::string("a2? ?b\r\n") << 0 << 5
        << replaced.arg(2);
}

void EditorMouseClipboardTest::pasteConvertsAtTheEdge() {
    QFETCH(QString, clipboard);
    QFETCH(std::string, text);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(QString, status);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"ab"}));
    view->MoveCaret(0, 1, false);
    QGuiApplication::clipboard()->setText(clipboard);
    view->SetModifiedSinceCompile(false);
    run.ActiveDoc()->SetModifiedFlag(false);
    Key(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text(view), text);
    QCOMPARE(Caret(view).line, caretLine);
    QCOMPARE(Caret(view).column, caretColumn);
    QVERIFY(view->IsModifiedSinceCompile());
    QVERIFY(run.ActiveDoc()->IsModified());
    QCOMPARE(run.Main().statusBar()->currentMessage(), status);
}

void EditorMouseClipboardTest::pasteReplacesTheSelectionAndEndsAfterIt() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcdef"}));
    view->MoveCaret(0, 1, false);
    view->MoveCaret(0, 5, true);
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    Key(view, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(Text(view), std::string("aXYf\r\n"));
    // "XY" replaces "bcde" from column 1, so the caret ends at 1 + 2 = 3.
    QCOMPARE(Caret(view).column, 3);
    QVERIFY(!view->HasSelection());
}

void EditorMouseClipboardTest::pasteWithoutTextDoesNothing() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"abcdef"}));
    view->MoveCaret(0, 1, false);
    view->MoveCaret(0, 3, true);
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/octet-stream"), QByteArray("xyz"));
    QGuiApplication::clipboard()->setMimeData(data);
    run.ActiveDoc()->SetModifiedFlag(false);
    Key(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text(view), std::string("abcdef\r\n"));
    // The paste must find out that there is no text before it removes the selection; in the other
    // order "bc" would be lost.
    QVERIFY(view->HasSelection());
    QVERIFY(!run.ActiveDoc()->IsModified());
}

// Each pair is used in both directions, so a row must not hold anything that does not survive the
// way there and back.
void EditorMouseClipboardTest::clipboardConversions_data() {
    QTest::addColumn<std::string>("inside");
    QTest::addColumn<std::string>("outside");
    QTest::newRow("lines") << std::string("a\r\nb\r\nc") << std::string("a\nb\nc");
    QTest::newRow("no line end") << std::string("abc") << std::string("abc");
    QTest::newRow("empty") << std::string() << std::string();
    QTest::newRow("empty lines") << std::string("\r\n\r\n") << std::string("\n\n");
}

void EditorMouseClipboardTest::clipboardConversions() {
    QFETCH(std::string, inside);
    QFETCH(std::string, outside);
    QCOMPARE(CClipboard::ToLf(inside), outside);
    QCOMPARE(CClipboard::ToCrLf(outside), inside);
    // Converting text that already has CR LF must not add a second CR, as "\r\r\n" would.
    QCOMPARE(CClipboard::ToCrLf(inside), inside); // CR LF stays as it is
    CClipboard::SetText(inside);
    // An empty text has to come back as a value. The word "none" stands in for a missing one, so
    // the row with empty strings fails if GetText reports nothing.
    QCOMPARE(CClipboard::GetText().value_or("none"), inside);
}

void EditorMouseClipboardTest::contextHelpLooksUpTheWord_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("word");
    const QString call = QString::fromUtf8("печать(x)");
    QTest::newRow("inside the word") << call << 3 << 3 << QString::fromUtf8("печать");
    QTest::newRow("at its start") << call << 0 << 0 << QString::fromUtf8("печать");
    // Column 6 lies between the last letter and the parenthesis, and the word to the left of the
    // caret still counts.
    QTest::newRow("just before the parenthesis") << call << 6 << 6 << QString::fromUtf8("печать");
    // To the left of column 9 is the closing parenthesis, which belongs to no word. Help is still
    // opened, with an empty key.
    QTest::newRow("after the closing parenthesis") << call << 9 << 9 << QString();
    // The caret at 7 is before the a inside the quotes, and the word reaches from the 8 at column
    // 5 to the closing quote.
    QTest::newRow("quotes are part of the word")
        << QString::fromUtf8("а := 8\"ab\";") << 7 << 7 << QString::fromUtf8("8\"ab\"");
    // A selection is taken as it stands, blank included: columns 0 to 6 give two words.
    QTest::newRow("the selection")
        << QString::fromUtf8("если а то") << 0 << 6 << QString::fromUtf8("если а");
}

void EditorMouseClipboardTest::contextHelpLooksUpTheWord() {
    QFETCH(QString, line);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, word);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, {line});
    view->MoveCaret(0, anchor, false);
    view->MoveCaret(0, caret, true);
    Key(view, Qt::Key_F1);
    // Checked before the first entry is read, since a failure returns here and an empty list is
    // never indexed.
    QCOMPARE(int(run.help.size()), 1);
    QCOMPARE(run.help[0].command, HelpCommand::PartialKey);
    QCOMPARE(run.help[0].helpFile, std::string("kvr.hlp"));
    QCOMPARE(ToQt(run.help[0].key), word);
    // QCOMPARE wants the same type on both sides, so the main window's address is cast to
    // QWidget*.
    QCOMPARE(run.help[0].owner, static_cast<QWidget*>(&run.Main()));
}

void EditorMouseClipboardTest::helpTopicsOpensTheContents() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(32804));
    QCOMPARE(int(run.help.size()), 1);
    QCOMPARE(run.help[0].command, HelpCommand::Finder);
    QCOMPARE(run.help[0].owner, static_cast<QWidget*>(&run.Main()));
}

KAVRO_GUI_TEST_MAIN(EditorMouseClipboardTest)
#include "EditorMouseClipboardTest.moc"
