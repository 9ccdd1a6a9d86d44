// The boxes of a compile error and a run-time error, as a beginner reads them: the message the
// system has always shown first, then the place, the name, where a mark is probably missing, or
// the plain sentence of a run-time error; the caret where the box says; "Подробнее" and F1 open
// the help topic that explains the message, and the box stays until it is answered.
#include "GuiTestSupport.h"

#include "document/CommandIds.h"

using namespace guitest;

namespace {
// A ";" forgotten after a procedure's "конец": the compiler notices only at line 12.
const char* const kForgottenSemicolon = "программа\n"                     // 1
                                        "ф32 x;\n"                        // 2
                                        "% Печатает своё число.\n"        // 3
                                        "процедура п = проц (ф32 n)\n"    // 4
                                        "начало\n"                        // 5
                                        "    x := n;\n"                   // 6
                                        "    печать(x);\n"                // 7
                                        "    печатькс()\n"                // 8
                                        "    % всё\n"                     // 9
                                        "конец\n"                         // 10
                                        "\n"                              // 11
                                        "    печатьмс(стр8 \"готово\")\n" // 12
                                        "конец";                          // 13

// A division by zero far down the text, out of the editor's sight at first.
QString DivisionFarDown(int line) {
    QString text = QStringLiteral("программа\nф32 a, b;\na := 1;\nb := 0;\n");
    for (int i = 5; i < line; ++i)
        text += QStringLiteral("%\n");
    return text + QStringLiteral("    печать(a / b)\nконец");
}

struct CBoxCase {
    const char* what;
    QString program;
    std::string text;  // the box's, UTF-8
    TextPos caret;     // 0-based
    const char* topic; // the help topic "Подробнее" opens
};

const CBoxCase kCompileErrors[] = {
    {"a \";\" missing after a statement that ended lines before",
     kForgottenSemicolon,
     "Ожидалась точка с запятой\n"
     "Строка 12, столбец 13: компилятор остановился на «печатьмс».\n"
     "Вероятно, в строке 10 после «конец» пропущена точка с запятой.",
     {9, 5},
     "cerr-punct"},
    {"a name nobody declared",
     "программа\nпечать(сумма)\nконец",
     "Неизвестный идентификатор\n"
     "Строка 2, столбец 13: компилятор остановился на «сумма».\n"
     "Имя «сумма» не описано или не видно в этом месте.",
     {1, 12},
     "cerr-names"},
    {"a character the language lacks",
     "программа\n    печать(1);\n    ~печать(2)\nконец",
     "Синтаксическая ошибка\n"
     "Строка 3, столбец 5: компилятор остановился на символе «~».\n"
     "Такого символа в языке нет; в тексте программы он может стоять только в комментарии или в "
     "кавычках.",
     {2, 4},
     "cerr-general"},
};

const CBoxCase kRunTimeErrors[] = {
    {"a division by zero",
     DivisionFarDown(80),
     "Деление на ноль в строке 80.\n\n"
     "Строка: 80\nКоманда: DIV\nАргумент: пусто32\nОшибка: Непойманное исключение",
     {79, 4},
     "rterr-calls"},
    {"an index out of its array's bounds",
     "программа\nф32 м;\nм := лок [10] ф32;\nм[10] := 1\nконец",
     "Индекс 10 вне границ массива м [0 : 9] в строке 4.\n\n"
     "Строка: 4\nКоманда: STORE ARR\nАргумент: пусто32\nОшибка: Индекс выходит за границы",
     {3, 0},
     "rterr-arrays"},
    {"a situation nobody catches",
     "программа\nстатсит беда;\nбеда!\nконец",
     "Ситуация 100 (беда) не поймана в строке 3.\n\n"
     "Строка: 3\nКоманда: THROW\nАргумент: ситуация(100)\nОшибка: Непойманное исключение",
     {2, 0},
     "rterr-calls"},
};

// Whether line `line` of the editor is in sight.
bool InSight(const CKavroView* editor, int line) {
    const int lh = editor->GetLineHeight();
    const int top = editor->GetScrollPosition().y();
    return line * lh >= top && (line + 1) * lh <= top + editor->GetClientRect().height();
}

// The box's "Подробнее" button.
QAbstractButton* MoreButton(const QMessageBox& box) {
    for (QAbstractButton* button : box.buttons())
        if (button->text().remove(QLatin1Char('&')) == QString::fromUtf8("Подробнее"))
            return button;
    return nullptr;
}
} // namespace

class ErrorBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void aCompileErrorsBoxSaysWhereAndWhatAndPutsTheCaretThere();
    void aRunTimeErrorsBoxBeginsWithItsSentenceAndTheCaretGoesToItsLine();
    void moreAndF1OpenTheTopicAndTheBoxStays();
};

void ErrorBoxesTest::aCompileErrorsBoxSaysWhereAndWhatAndPutsTheCaretThere() {
    for (const CBoxCase& c : kCompileErrors) {
        CRunningApp run;
        CKavroView* editor = run.ActiveEditor();
        SetProgram(editor, c.program);
        Key(editor, Qt::Key_F5);
        QCOMPARE(int(run.boxes.shown.size()), 1);
        const CMessageBoxRequest& box = run.boxes.shown[0];
        QCOMPARE(Utf8(box.caption), std::string("Ошибка компиляции"));
        QCOMPARE(Utf8(box.text), c.text);
        QCOMPARE(box.icon, MsgIcon::Warning);
        QCOMPARE(editor->GetCaret(), c.caret);
        QVERIFY2(InSight(editor, c.caret.line), c.what);
        // "Подробнее": the topic that explains the message.
        QVERIFY(box.help);
        box.help(nullptr);
        QCOMPARE(int(run.help.size()), 1);
        QCOMPARE(run.help[0].command, HelpCommand::Topic);
        QCOMPARE(run.help[0].helpFile, std::string("kvr.hlp"));
        QCOMPARE(run.help[0].key, std::string(c.topic));
        QCOMPARE(run.ActiveDoc()->GetMachine().GetState(), VMState::Stopped);
    }
}

void ErrorBoxesTest::aRunTimeErrorsBoxBeginsWithItsSentenceAndTheCaretGoesToItsLine() {
    for (const CBoxCase& c : kRunTimeErrors) {
        CRunningApp run;
        CKavroView* editor = run.ActiveEditor();
        CKavroDoc* doc = run.ActiveDoc();
        SetProgram(editor, c.program);
        QVERIFY(!InSight(editor, c.caret.line) || c.caret.line < 10);
        QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
        QVERIFY2(WaitFor([&] { return !run.boxes.shown.empty(); }), c.what);
        const CMessageBoxRequest& box = run.boxes.shown[0];
        QCOMPARE(Utf8(box.caption), std::string("Ошибка исполнения"));
        QCOMPARE(Utf8(box.text), c.text);
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(editor->GetCaret(), c.caret);
        QVERIFY2(InSight(editor, c.caret.line), c.what);
        QVERIFY(box.help);
        box.help(nullptr);
        QCOMPARE(int(run.help.size()), 1);
        QCOMPARE(run.help[0].command, HelpCommand::Topic);
        QCOMPARE(run.help[0].key, std::string(c.topic));
        QVERIFY(WaitState(doc, VMState::Stopped));
    }
}

// The real boxes: "Подробнее" beside OK, and F1, each ask for the topic; the box is still open
// after both, and OK answers it.
void ErrorBoxesTest::moreAndF1OpenTheTopicAndTheBoxStays() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    struct CSeen {
        QStringList buttons;
        QString firstLine;
        size_t helpAfterMore = 0;
        size_t helpAfterF1 = 0;
        bool openAfterBoth = false;
        bool answeredByEnter = false;
    };
    std::vector<CSeen> seen;
    CRealBoxes boxes([&](QMessageBox& box) {
        CSeen s;
        s.buttons = ButtonTexts(box);
        s.firstLine = box.text().section(QLatin1Char('\n'), 0, 0);
        // F1 is the box's key: it acts once the box is the active window, as a user finds it.
        box.activateWindow();
        (void)QTest::qWaitForWindowActive(&box);
        if (QAbstractButton* more = MoreButton(box))
            QTest::mouseClick(more, Qt::LeftButton); // which takes the focus
        s.helpAfterMore = run.help.size();
        QTest::keyClick(&box, Qt::Key_F1);
        s.helpAfterF1 = run.help.size();
        s.openAfterBoth = box.isVisible();
        // Enter answers the box, though the mouse asked for the help last.
        QTest::keyClick(&box, Qt::Key_Return);
        s.answeredByEnter = !box.isVisible() && box.clickedButton() != nullptr &&
                            box.buttonRole(box.clickedButton()) == QMessageBox::AcceptRole;
        seen.push_back(s);
    });
    SetProgram(editor, kForgottenSemicolon);
    Key(editor, Qt::Key_F7);
    SetProgram(editor, QString::fromUtf8("программа\nф32 a;\na := 0;\nпечать(1 / a)\nконец"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return boxes.Seen() == 2; }));
    QVERIFY(WaitState(run.ActiveDoc(), VMState::Stopped));
    QCOMPARE(int(seen.size()), 2);
    for (const CSeen& s : seen) {
        QCOMPARE(s.buttons.size(), 2);
        QVERIFY(s.buttons.contains(QString::fromUtf8("Подробнее")));
        QVERIFY(s.openAfterBoth);
        QVERIFY(s.answeredByEnter);
    }
    QCOMPARE(seen[0].firstLine, QString::fromUtf8("Ожидалась точка с запятой"));
    QCOMPARE(seen[1].firstLine, QString::fromUtf8("Деление на ноль в строке 4."));
    QCOMPARE(seen[0].helpAfterMore, size_t(1));
    QCOMPARE(seen[0].helpAfterF1, size_t(2));
    QCOMPARE(seen[1].helpAfterMore, size_t(3));
    QCOMPARE(seen[1].helpAfterF1, size_t(4));
    const std::vector<std::string> topics = {"cerr-punct", "cerr-punct", "rterr-calls",
                                             "rterr-calls"};
    for (size_t i = 0; i < topics.size(); ++i) {
        QCOMPARE(run.help[i].command, HelpCommand::Topic);
        QCOMPARE(run.help[i].key, topics[i]);
    }
}

KAVRO_GUI_TEST_MAIN(ErrorBoxesTest)
#include "ErrorBoxesTest.moc"
