// Keys and typed characters through the real editor window: each row starts from a text with
// caret and anchor, presses keys and expects the text, the caret, the anchor and the flags.
#include "GuiTestSupport.h"

using namespace guitest;

namespace {
// One key press of a row: the key, its modifiers and the text it types.
struct CPress {
    // The key goes to the editor separately from the typed text, so a row can pair them freely: a
    // letter needs no real key code, and an arrow needs no text.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Null for presses that name no text of their own. K fills it for four keys, Ch for typed
    // characters.
    QString text;
};

// A typed character is a press of Key_unknown, so nothing but its text tells what to insert. That
// lets a row type characters such as U+2116 without a matching key code.
CPress Ch(QChar c) {
    return {Qt::Key_unknown, Qt::NoModifier, QString(c)};
}
// Builds a press of a named key. Backspace, Tab, Return and Delete get the control character that
// comes with them; for other keys, letters included, the text stays null. The modifiers do not
// change the choice, so Ctrl+Return still carries "\r".
CPress K(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QString text;
    switch (key) {
    case Qt::Key_Backspace: text = QStringLiteral("\b"); break;
    case Qt::Key_Tab: text = QStringLiteral("\t"); break;
    case Qt::Key_Return: text = QStringLiteral("\r"); break;
    case Qt::Key_Delete: text = QString(QChar(0x7F)); break;
    default: break;
    }
    return {key, mods, text};
}

using Presses = QList<CPress>;

} // namespace

// The table columns store their values through Qt's meta-type system, so the element type must be
// declared there; QList of a declared type is then known as well. The macro specializes a Qt
// template and therefore has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CPress)

class EditorKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void everyEditMarksTheDocumentAndTheCompileFlag_data();
    void everyEditMarksTheDocumentAndTheCompileFlag();
    void movementMarksNothing();
    void pageKeysMoveByTheClientHeight();
    void caretFollowsTypingBeyondTheWindow();
    void charactersWithoutAWindows1251ByteAreDropped();
    void disabledCommandKeysNeverReachTheText();
};

void EditorKeysTest::keys_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QPoint>("anchor"); // x column, y line
    QTest::addColumn<QPoint>("caret");
    QTest::addColumn<Presses>("presses");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QPoint>("anchorAfter");
    QTest::addColumn<QPoint>("caretAfter");

    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;

    QTest::newRow("typing over a selection replaces it")
        << Utf8Lines({"abcdef"}) << QPoint(1, 0) << QPoint(4, 0) << Presses{Ch('x')}
        << Utf8Lines({"axef"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("backspace over a selection removes it and the character before")
        << Utf8Lines({"abcdef"}) << QPoint(4, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Backspace)}
        << Utf8Lines({"aef"}) << QPoint(1, 0) << QPoint(1, 0);
    QTest::newRow("backspace over a selection from column 0 joins the lines")
        << Utf8Lines({"ab", "cdef"}) << QPoint(0, 1) << QPoint(2, 1)
        << Presses{K(Qt::Key_Backspace)} << Utf8Lines({"abef"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("backspace at the start of the text removes nothing")
        << Utf8Lines({"ab"}) << QPoint(0, 0) << QPoint(0, 0) << Presses{K(Qt::Key_Backspace)}
        << Utf8Lines({"ab"}) << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("enter keeps the indentation of the upper line")
        << Utf8Lines({"    abc"}) << QPoint(6, 0) << QPoint(6, 0) << Presses{K(Qt::Key_Return)}
        << Utf8Lines({"    ab", "    c"}) << QPoint(4, 1) << QPoint(4, 1);
    QTest::newRow("enter inside the indentation indents by what stays above")
        << Utf8Lines({"    x"}) << QPoint(2, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Return)}
        << Utf8Lines({"  ", "    x"}) << QPoint(2, 1) << QPoint(2, 1);
    QTest::newRow("a tab in the text is no indentation")
        << Utf8Lines({"\tx"}) << QPoint(2, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Return)}
        << Utf8Lines({"\tx", ""}) << QPoint(0, 1) << QPoint(0, 1);
    QTest::newRow("tab inserts four spaces")
        << Utf8Lines({"ab"}) << QPoint(1, 0) << QPoint(1, 0) << Presses{K(Qt::Key_Tab)}
        << Utf8Lines({"a    b"}) << QPoint(5, 0) << QPoint(5, 0);
    QTest::newRow("ctrl+enter inserts a line feed")
        << Utf8Lines({"ab"}) << QPoint(1, 0) << QPoint(1, 0) << Presses{K(Qt::Key_Return, ctrl)}
        << Utf8Lines({"a\nb"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("ctrl+letter inserts its control character")
        << Utf8Lines({""}) << QPoint(0, 0) << QPoint(0, 0) << Presses{K(Qt::Key_B, ctrl)}
        << Utf8Lines({"\x02"}) << QPoint(1, 0) << QPoint(1, 0);
    QTest::newRow("cyrillic letters are typed as their windows-1251 bytes")
        << Utf8Lines({""}) << QPoint(0, 0) << QPoint(0, 0)
        << Presses{Ch(QChar(0x043F)), Ch(QChar(0x0451)), Ch(QChar(0x2116))} << Utf8Lines({"пё№"})
        << QPoint(3, 0) << QPoint(3, 0);
    QTest::newRow("delete at the end of the last line changes nothing")
        << Utf8Lines({"ab"}) << QPoint(2, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Delete)}
        << Utf8Lines({"ab"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("delete at the end of a line joins the next")
        << Utf8Lines({"ab", "cd"}) << QPoint(2, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Delete)}
        << Utf8Lines({"abcd"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("delete removes the character at the caret")
        << Utf8Lines({"abc"}) << QPoint(1, 0) << QPoint(1, 0) << Presses{K(Qt::Key_Delete)}
        << Utf8Lines({"ac"}) << QPoint(1, 0) << QPoint(1, 0);
    QTest::newRow("ctrl+delete acts as delete")
        << Utf8Lines({"abc"}) << QPoint(1, 0) << QPoint(1, 0) << Presses{K(Qt::Key_Delete, ctrl)}
        << Utf8Lines({"ac"}) << QPoint(1, 0) << QPoint(1, 0);
    QTest::newRow("delete removes a selection over lines")
        << Utf8Lines({"abcd", "ef", "gh"}) << QPoint(2, 0) << QPoint(1, 2)
        << Presses{K(Qt::Key_Delete)} << Utf8Lines({"abh"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("shift+right selects, left collapses to the caret's move")
        << Utf8Lines({"ab"}) << QPoint(0, 0) << QPoint(0, 0)
        << Presses{K(Qt::Key_Right, shift), K(Qt::Key_Left)} << Utf8Lines({"ab"}) << QPoint(0, 0)
        << QPoint(0, 0);
    QTest::newRow("shift+right from the start selects the first character")
        << Utf8Lines({"ab"}) << QPoint(0, 0) << QPoint(0, 0) << Presses{K(Qt::Key_Right, shift)}
        << Utf8Lines({"ab"}) << QPoint(0, 0) << QPoint(1, 0);
    QTest::newRow("ctrl+right moves past a word and the blanks after it")
        << Utf8Lines({"печать(сумма)"}) << QPoint(0, 0) << QPoint(0, 0)
        << Presses{K(Qt::Key_Right, ctrl), K(Qt::Key_Right, ctrl)} << Utf8Lines({"печать(сумма)"})
        << QPoint(7, 0) << QPoint(7, 0);
    QTest::newRow("ctrl+left moves to the start of the word")
        << Utf8Lines({"цикл пока x"}) << QPoint(8, 0) << QPoint(8, 0)
        << Presses{K(Qt::Key_Left, ctrl)} << Utf8Lines({"цикл пока x"}) << QPoint(5, 0)
        << QPoint(5, 0);
    QTest::newRow("ctrl+shift+left selects the word before")
        << Utf8Lines({"цикл пока"}) << QPoint(9, 0) << QPoint(9, 0)
        << Presses{K(Qt::Key_Left, ctrl | shift)} << Utf8Lines({"цикл пока"}) << QPoint(9, 0)
        << QPoint(5, 0);
    QTest::newRow("ctrl+shift+right selects to the next line")
        << Utf8Lines({"ab", "cd"}) << QPoint(1, 0) << QPoint(1, 0)
        << Presses{K(Qt::Key_Right, ctrl | shift), K(Qt::Key_Right, ctrl | shift)}
        << Utf8Lines({"ab", "cd"}) << QPoint(1, 0) << QPoint(0, 1);
    QTest::newRow("up to a short line and down again loses the column")
        << Utf8Lines({"abc", "abcdefgh"}) << QPoint(6, 1) << QPoint(6, 1)
        << Presses{K(Qt::Key_Up), K(Qt::Key_Down)} << Utf8Lines({"abc", "abcdefgh"}) << QPoint(3, 1)
        << QPoint(3, 1);
    QTest::newRow("up on the first line does nothing")
        << Utf8Lines({"abc"}) << QPoint(2, 0) << QPoint(2, 0) << Presses{K(Qt::Key_Up)}
        << Utf8Lines({"abc"}) << QPoint(2, 0) << QPoint(2, 0);
    QTest::newRow("left at column 0 goes to the end of the previous line")
        << Utf8Lines({"abc", "d"}) << QPoint(0, 1) << QPoint(0, 1) << Presses{K(Qt::Key_Left)}
        << Utf8Lines({"abc", "d"}) << QPoint(3, 0) << QPoint(3, 0);
    QTest::newRow("right at the end of a line goes to the next")
        << Utf8Lines({"abc", "d"}) << QPoint(3, 0) << QPoint(3, 0) << Presses{K(Qt::Key_Right)}
        << Utf8Lines({"abc", "d"}) << QPoint(0, 1) << QPoint(0, 1);
    QTest::newRow("right at the end of the text does nothing")
        << Utf8Lines({"abc"}) << QPoint(3, 0) << QPoint(3, 0) << Presses{K(Qt::Key_Right)}
        << Utf8Lines({"abc"}) << QPoint(3, 0) << QPoint(3, 0);
    QTest::newRow("home and end") << Utf8Lines({"abc", "defg"}) << QPoint(1, 1) << QPoint(1, 1)
                                  << Presses{K(Qt::Key_End), K(Qt::Key_Home, shift)}
                                  << Utf8Lines({"abc", "defg"}) << QPoint(4, 1) << QPoint(0, 1);
    QTest::newRow("ctrl+end and ctrl+home")
        << Utf8Lines({"abc", "defg"}) << QPoint(1, 0) << QPoint(1, 0)
        << Presses{K(Qt::Key_End, ctrl), K(Qt::Key_Home, ctrl | shift)}
        << Utf8Lines({"abc", "defg"}) << QPoint(4, 1) << QPoint(0, 0);
    QTest::newRow("select all from the accelerator table")
        << Utf8Lines({"abc", "de"}) << QPoint(1, 0) << QPoint(1, 0) << Presses{K(Qt::Key_A, ctrl)}
        << Utf8Lines({"abc", "de"}) << QPoint(2, 1) << QPoint(0, 0);
    QTest::newRow("select all on one empty line does nothing")
        << Utf8Lines({""}) << QPoint(0, 0) << QPoint(0, 0) << Presses{K(Qt::Key_A, ctrl)}
        << Utf8Lines({""}) << QPoint(0, 0) << QPoint(0, 0);
}

void EditorKeysTest::keys() {
    QFETCH(QStringList, before);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, caret);
    QFETCH(Presses, presses);
    QFETCH(QStringList, after);
    QFETCH(QPoint, anchorAfter);
    QFETCH(QPoint, caretAfter);

    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    // A failed check returns from the test function, so a missing editor ends the row before the
    // pointer is used.
    QVERIFY(view != nullptr);
    SetLines(view, before);
    // MoveCaret takes the line first, hence y before x. The first call, with false, puts both ends
    // at the anchor; the second, with true, moves the caret and leaves the anchor behind. The
    // order cannot be turned round without swapping the ends.
    view->MoveCaret(anchor.y(), anchor.x(), false);
    view->MoveCaret(caret.y(), caret.x(), true);
    // All presses go to the same view, each starting from what the one before it left.
    for (const CPress& press : presses)
        Key(view, press.key, press.modifiers, press.text);

    QCOMPARE(LinesOf(view), after);
    QCOMPARE(QPoint(view->GetAnchor().column, view->GetAnchor().line), anchorAfter);
    QCOMPARE(QPoint(view->GetCaret().column, view->GetCaret().line), caretAfter);
}

// Three of the rows leave the text as it was: backspace at the start, delete at the end and cut
// with nothing selected. They are here because the flags record that an editing command ran, not
// that the text differs.
void EditorKeysTest::everyEditMarksTheDocumentAndTheCompileFlag_data() {
    QTest::addColumn<Presses>("presses");
    QTest::newRow("a character") << Presses{Ch('x')};
    QTest::newRow("backspace at the start") << Presses{K(Qt::Key_Backspace)};
    // Ctrl+End goes first so that Delete finds nothing behind the caret to remove.
    QTest::newRow("delete at the end")
        << Presses{K(Qt::Key_End, Qt::ControlModifier), K(Qt::Key_Delete)};
    QTest::newRow("enter") << Presses{K(Qt::Key_Return)};
    QTest::newRow("cut without a selection") << Presses{K(Qt::Key_X, Qt::ControlModifier)};
}

void EditorKeysTest::everyEditMarksTheDocumentAndTheCompileFlag() {
    QFETCH(Presses, presses);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"ab"}));
    // Both flags are cleared after the text is set, so that whatever SetLines did to them cannot
    // make the checks below pass.
    view->SetModifiedSinceCompile(false);
    run.ActiveDoc()->SetModifiedFlag(false);
    for (const CPress& press : presses)
        Key(view, press.key, press.modifiers, press.text);
    QVERIFY(view->IsModifiedSinceCompile());
    QVERIFY(run.ActiveDoc()->IsModified());
}

void EditorKeysTest::movementMarksNothing() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"ab", "cd"}));
    view->SetModifiedSinceCompile(false);
    run.ActiveDoc()->SetModifiedFlag(false);
    // With Shift held each move also changes the selection, so the loop covers selecting as well
    // as moving.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_End, Qt::Key_Home,
                              Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Up})
        Key(view, key, Qt::ShiftModifier);
    // Copy reads the selection and must leave both flags alone, unlike cut, which sets them even
    // without a selection.
    Key(view, Qt::Key_C, Qt::ControlModifier); // copy
    QVERIFY(!view->IsModifiedSinceCompile());
    QVERIFY(!run.ActiveDoc()->IsModified());
}

void EditorKeysTest::pageKeysMoveByTheClientHeight() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString::number(i);
    SetLines(view, lines);
    // Whole lines only: a height of 500 and a line height of 16 would give 31, and the line cut
    // off at the bottom does not count.
    const int page = view->viewport()->height() / view->GetLineHeight();
    QVERIFY(page > 2);

    // One page up from page + 5 leaves exactly 5, whatever the window's size.
    view->MoveCaret(page + 5, 0, false);
    Key(view, Qt::Key_PageUp);
    QCOMPARE(view->GetCaretLine(), 5);
    Key(view, Qt::Key_PageUp); // not above P: to line 0
    QCOMPARE(view->GetCaretLine(), 0);
    Key(view, Qt::Key_PageDown);
    QCOMPARE(view->GetCaretLine(), page);
    // The last of the 100 lines has index 99, so a full page from here lands on it.
    view->MoveCaret(99 - page, 0, false);
    Key(view, Qt::Key_PageDown); // the last line would be passed: to the last line
    QCOMPARE(view->GetCaretLine(), 99);
    // Without Shift the anchor has to follow the caret.
    QCOMPARE(view->GetAnchor().line, 99);
}

void EditorKeysTest::caretFollowsTypingBeyondTheWindow() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    const int page = view->viewport()->height() / view->GetLineHeight();
    // Five lines more than a page, so the caret must leave the part that was first in sight and
    // the window has to scroll.
    for (int i = 0; i < page + 5; ++i)
        Key(view, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const int caretTop = view->GetCaretLine() * view->GetLineHeight();
    const int scroll = view->GetScrollPosition().y();
    QVERIFY(caretTop >= scroll);
    QVERIFY(caretTop + view->GetLineHeight() <= scroll + view->viewport()->height());
}

void EditorKeysTest::charactersWithoutAWindows1251ByteAreDropped() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    // Neither U+03A9 nor U+1F600 has a byte in windows-1251. The second one is two code units in a
    // QString, and neither half may leave a character behind.
    Type(view, QString::fromUtf8("a\u03A9b\U0001F600c"));
    QCOMPARE(LinesOf(view), Utf8Lines({"abc"}));
}

// Undo and redo with nothing that way are disabled; Esc and the panes have no handler. The
// find keys open their dialogs and type nothing.
void EditorKeysTest::disabledCommandKeysNeverReachTheText() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"ab"}));
    view->MoveCaret(0, 1, false);
    Key(view, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    Key(view, Qt::Key_Y, Qt::ControlModifier, QStringLiteral("\x19"));
    Key(view, Qt::Key_Backspace, Qt::AltModifier, QStringLiteral("\b"));
    Key(view, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    Key(view, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    Key(view, Qt::Key_H, Qt::ControlModifier, QStringLiteral("\x08"));
    Key(view, Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
    Key(view, Qt::Key_F3);
    QCOMPARE(LinesOf(view), Utf8Lines({"ab"}));
    QCOMPARE(view->GetCaret().column, 1);
    QCOMPARE(run.ActiveDoc()->GetMachine().GetState(), VMState::Stopped);
}

KAVRO_GUI_TEST_MAIN(EditorKeysTest)
#include "EditorKeysTest.moc"
