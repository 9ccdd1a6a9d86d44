// What a screen reader is given, read in the process through Qt's accessible interfaces (the
// AT-SPI test reads the same from outside): the editor as an editable text with its lines, caret
// and selection; the terminal as a terminal's text whose name says when a program waits; the
// code, stack, variables and calls windows as lists of their rows; the error boxes with the place.
#include "GuiTestSupport.h"

#include <QAccessible>
#include <QAccessibleTextInterface>

#include "app/CCallsView.h"
#include "app/CVMCodeView.h"
#include "app/CVMStackView.h"
#include "app/CVariablesView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"

using namespace guitest;

namespace {
QAccessibleInterface* Accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QAccessibleTextInterface* TextOf(QWidget* widget) {
    QAccessibleInterface* iface = Accessible(widget);
    return iface != nullptr ? iface->textInterface() : nullptr;
}

QString LineAt(QAccessibleTextInterface* text, int offset) {
    int start = 0, end = 0;
    return text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
}

const char* const kAsking = "программа\n"
                            "    ф32 x;\n"
                            "    печать(1); печать(2);\n"
                            "    печатькс();\n"
                            "    x := ввод();\n"
                            "    печать(x)\n"
                            "конец";

const char* const kPaused = "программа\n"
                            "    ф32 s := 0;\n"
                            "    процедура f = проц (ф32 n)\n"
                            "    начало\n"
                            "        s := s + n\n"
                            "    конец;\n"
                            "    f(2);\n"
                            "    печать(s)\n"
                            "конец";
} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void theEditorIsAnEditableText();
    void aScreenReaderMovesTheCaretAndSelects();
    void theTerminalIsATerminalThatSaysWhenItWaits();
    void theDebuggingWindowsAreListsOfTheirRows();
    void aCompileErrorBoxSaysWhere();
    void theRealBoxCarriesItForTheReader();
};

void AccessibleTest::theEditorIsAnEditableText() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetLines(editor, Utf8Lines({"программа", "    печать(1)", "конец"}));
    editor->MoveCaret(1, 4, false);
    QAccessibleInterface* iface = Accessible(editor);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), editor->GetParentFrame()->windowTitle());
    QVERIFY(iface->state().editable && iface->state().multiLine && !iface->state().readOnly);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text != nullptr);
    const QString whole = QString::fromUtf8("программа\n    печать(1)\nконец");
    QCOMPARE(text->characterCount(), int(whole.size()));
    QCOMPARE(text->text(0, text->characterCount()), whole);
    QCOMPARE(text->cursorPosition(), 10 + 4);
    QCOMPARE(LineAt(text, text->cursorPosition()), QString::fromUtf8("    печать(1)\n"));
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end),
             QString::fromUtf8("конец"));
    QCOMPARE(text->textBeforeOffset(14, QAccessible::LineBoundary, &start, &end),
             QString::fromUtf8("программа\n"));
    QCOMPARE(text->selectionCount(), 0);
    editor->MoveCaret(1, 10, true);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), QString::fromUtf8("печать"));
    // Where the characters stand: the caret's cell, and back from a point in it.
    const QRect cell = text->characterRect(14);
    QCOMPARE(cell.size(), QSize(editor->GetCharWidth(), editor->GetLineHeight()));
    QCOMPARE(cell.topLeft(), editor->viewport()->mapToGlobal(
                                 QPoint(4 * editor->GetCharWidth(), editor->GetLineHeight())));
    QCOMPARE(text->offsetAtPoint(cell.topLeft() + QPoint(1, 1)), 14);
    // An edit is seen at once.
    Type(editor, QStringLiteral("x"));
    QCOMPARE(LineAt(text, text->cursorPosition()), QStringLiteral("    x(1)\n"));
}

void AccessibleTest::aScreenReaderMovesTheCaretAndSelects() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetLines(editor, Utf8Lines({"ab", "cdef"}));
    QAccessibleTextInterface* text = TextOf(editor);
    text->setCursorPosition(5);
    QCOMPARE(editor->GetCaret(), (TextPos{1, 2}));
    QVERIFY(!editor->HasSelection());
    text->setSelection(0, 1, 4);
    QCOMPARE(editor->GetAnchor(), (TextPos{0, 1}));
    QCOMPARE(editor->GetCaret(), (TextPos{1, 1}));
    QCOMPARE(Utf8(editor->GetSelectedText()), std::string("b\r\nc"));
    text->removeSelection(0);
    QVERIFY(!editor->HasSelection());
}

void AccessibleTest::theTerminalIsATerminalThatSaysWhenItWaits() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kAsking));
    run.Main().ExecuteCommand(cmd::kRun);
    CTerminalView* terminal = TerminalView(run);
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    QTRY_VERIFY(terminal->AccessibleName().contains(QString::fromUtf8("ждёт ввода")));
    QAccessibleInterface* iface = Accessible(terminal);
    QCOMPARE(iface->role(), QAccessible::Terminal);
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->text(QAccessible::Name).startsWith(QString::fromUtf8("Терминал")));
    QAccessibleTextInterface* text = iface->textInterface();
    const int count = text->characterCount();
    // The output's line, and the caret after the last character.
    QCOMPARE(text->cursorPosition(), count);
    int start = 0, end = 0;
    QCOMPARE(text->textBeforeOffset(count, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("1 2 \n"));
    Type(terminal, QStringLiteral("42\n"));
    QVERIFY(WaitState(doc, VMState::Stopped));
    QTRY_VERIFY(!terminal->AccessibleName().contains(QString::fromUtf8("ждёт")));
    QTRY_COMPARE(LineAt(text, text->characterCount() - 1), QStringLiteral("42 "));
}

void AccessibleTest::theDebuggingWindowsAreListsOfTheirRows() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kPaused));
    doc->ToggleBreakpoint(4);
    auto* code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    auto* stack = OpenWindow<CVMStackView>(run, doc, cmd::kStackWindow);
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    for (CScrollView* view : std::initializer_list<CScrollView*>{code, stack, variables, calls}) {
        QAccessibleInterface* list = Accessible(view);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), view->GetParentFrame()->windowTitle());
        QVERIFY(list->childCount() > 0);
        QAccessibleInterface* row = list->child(0);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), 0);
        QVERIFY(!row->text(QAccessible::Name).isEmpty());
        QVERIFY(list->childAt(row->rect().center().x(), row->rect().center().y()) == row);
    }
    QAccessibleInterface* codeList = Accessible(code);
    QCOMPARE(codeList->childCount(), doc->GetMachine().GetCodeCount());
    const int pc = doc->GetMachine().GetPc();
    // The next command: its row selected, and the keys on it.
    QAccessibleInterface* next = codeList->child(pc);
    QVERIFY(next->state().selected);
    QVERIFY(!codeList->child(pc == 0 ? 1 : 0)->state().selected);
    QCOMPARE(code->GetCurrentRow(), pc);
    const CVMCommand& command = doc->GetMachine().GetCode()[size_t(pc)];
    QVERIFY(next->text(QAccessible::Name)
                .startsWith(QStringLiteral("%1, строка %2, %3")
                                .arg(pc)
                                .arg(command.line)
                                .arg(QString::fromLatin1(command.GetName()))));
    code->setFocus();
    QTRY_VERIFY(code->hasFocus());
    QCOMPARE(codeList->focusChild(), next);
    QVERIFY(next->state().focused);
    QCOMPARE(Accessible(variables)->child(0)->text(QAccessible::Name),
             QString::fromUtf8("n, целое, 2"));
    QVERIFY(Accessible(calls)
                ->child(1)
                ->text(QAccessible::Name)
                .contains(QString::fromUtf8("строка 5")));
    QVERIFY(Accessible(calls)->child(1)->state().selected);
    doc->GetMachine().Stop();
}

void AccessibleTest::aCompileErrorBoxSaysWhere() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8("программа\n"
                                                     "    печать(1);\n"
                                                     "    ~печать(2)\n"
                                                     "конец"));
    run.Main().ExecuteCommand(cmd::kCompile);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    // The place is in the text, which is what a reader reads.
    const std::string text = Utf8(run.boxes.shown[0].text);
    QVERIFY(text.starts_with("Синтаксическая ошибка\n"));
    QVERIFY(text.find("Строка 3, столбец 5") != std::string::npos);
}

void AccessibleTest::theRealBoxCarriesItForTheReader() {
    QString name, description;
    CRealBoxes boxes([&](QMessageBox& box) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
        name = iface->text(QAccessible::Name);
        description = iface->text(QAccessible::Description);
    });
    ShowMessageBox(nullptr, "Синтаксическая ошибка\nСтрока 3, столбец 5."_cp,
                   "Ошибка компиляции"_cp, MsgIcon::Warning);
    QCOMPARE(boxes.Seen(), 1);
    QCOMPARE(name, QString::fromUtf8("Ошибка компиляции"));
    QCOMPARE(description, QString::fromUtf8("Синтаксическая ошибка\nСтрока 3, столбец 5."));
}

KAVRO_GUI_TEST_MAIN(AccessibleTest)
#include "AccessibleTest.moc"
