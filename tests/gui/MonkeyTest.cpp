// A monkey at the keyboard and the mouse of the real IDE while programs run: a long random
// sequence of keys, clicks, menu commands and typed input, seeded and so reproducible. It fails
// on a crash or a sanitizer's report (the process dies), on an event loop that does not come
// back within a second, and on a broken invariant: every editor of a document shows the
// document's one text with its caret inside it.
//
// KAVRO_MONKEY_STEPS (300 by default; `make asan` runs thousands) and KAVRO_MONKEY_SEED choose
// the sequence; a failure names the seed and the step.
#include "GuiTestSupport.h"

#include <QDir>
#include <QMouseEvent>
#include <random>

#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "support/CWatchdog.h"

using namespace guitest;

namespace {
// The programs the monkey loads: they print, loop, read input, call and raise situations.
const char* const kPrograms[] = {
    "программа\nф32 i;\nдля i от 1 до 100000 цикл печать(i) повторить\nконец",
    "программа\nф32 x := ввод();\nпечать(x * 2);\nпечатькс()\nконец",
    "программа\nпроцедура f = проц (ф32 n) начало если n > 0 то f(n - 1) все; печать(n) "
    "конец;\nцикл f(20) повторить\nконец",
    "программа\nф32 r;\nдо делнаноль начало r := 1 / 0 конец;\nпечать(r)\nконец",
    "программа\nф32 a := лок [100] ф32, i;\nдля i от 0 до 99 цикл a[i] := a повторить\nконец",
};

const int kCommands[] = {
    cmd::kRun,
    cmd::kRestart,
    cmd::kStop,
    cmd::kPause,
    cmd::kStepInto,
    cmd::kStepOver,
    cmd::kStepOut,
    cmd::kVmStep,
    cmd::kRunToCursor,
    cmd::kCompile,
    cmd::kToggleBreakpoint,
    cmd::kClearTerminal,
    cmd::kTerminal,
    cmd::kCodeWindow,
    cmd::kStackWindow,
    cmd::kVariablesWindow,
    cmd::kCallsWindow,
    cmd::kWindowNew,
    cmd::kWindowCascade,
    cmd::kWindowTile,
    cmd::kFileNew,
    cmd::kFileClose,
    cmd::kEditCut,
    cmd::kEditCopy,
    cmd::kEditPaste,
    cmd::kEditSelectAll,
    cmd::kEditUndo,
    cmd::kNextPane,
};

const Qt::Key kKeys[] = {
    Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Home,
    Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Backspace,
    Qt::Key_Delete, Qt::Key_Tab,    Qt::Key_F5,       Qt::Key_F7,     Qt::Key_F8,
    Qt::Key_F9,     Qt::Key_F10,    Qt::Key_F11,      Qt::Key_Z,      Qt::Key_V,
};

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : fallback;
}

class CMonkey {
public:
    CMonkey(CRunningApp& run, unsigned seed) : run(run), random(seed) {}

    void Act() {
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2: TypeText(); break;
        case 3:
        case 4: PressKey(); break;
        case 5: Click(); break;
        case 6:
        case 7: Command(); break;
        case 8: LoadProgram(); break;
        default: AnswerInput(); break;
        }
    }

    // Every editor of a document shows the one text of the document, its caret inside it.
    QString BrokenInvariant() {
        for (CDocument* doc : run.ProgramDocs()) {
            const CKavroView* first = nullptr;
            for (CView* view : doc->GetViews()) {
                const auto* editor = dynamic_cast<const CKavroView*>(view);
                if (editor == nullptr)
                    continue;
                const CLineBuffer& buffer = editor->GetBuffer();
                const TextPos caret = editor->GetCaret();
                if (caret.line < 0 || caret.line >= buffer.GetLineCount() || caret.column < 0 ||
                    caret.column > static_cast<int>(buffer.GetLine(caret.line).size()))
                    return QStringLiteral("a caret outside its text");
                if (first != nullptr && first->GetBuffer().GetText() != buffer.GetText())
                    return QStringLiteral("two editors of one document show different texts");
                first = editor;
            }
        }
        return {};
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    QWidget* Target() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : &run.Main();
    }

    void TypeText() {
        static const QString kLetters = QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                                                          "АБВЯ xyz0123456789+-*/:=;()[]\"%.,^!");
        QString text;
        for (int n = 1 + Pick(8); n > 0; --n)
            text += kLetters[Pick(int(kLetters.size()))];
        Type(Target(), text);
    }

    void PressKey() {
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                   Qt::ControlModifier};
        Key(Target(), kKeys[Pick(int(std::size(kKeys)))], modifiers[Pick(3)]);
    }

    void Click() {
        QWidget* target = Target();
        const QPoint at(Pick(std::max(1, target->width())), Pick(std::max(1, target->height())));
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    void Command() {
        const int id = kCommands[Pick(int(std::size(kCommands)))];
        // Closing offers to save; the boxes answer No, so nothing is written anywhere.
        if (id == cmd::kFileClose && run.ProgramDocs().size() <= 1)
            return;
        if ((id == cmd::kFileNew || id == cmd::kExample1) && run.ProgramDocs().size() >= 4)
            return;
        run.Main().ExecuteCommand(id);
    }

    void LoadProgram() {
        if (CKavroView* editor = run.ActiveEditor()) {
            // Written past the editor, as a test may: its caret goes back to the start.
            SetProgram(editor, QString::fromUtf8(kPrograms[Pick(int(std::size(kPrograms)))]));
            editor->MoveCaret(0, 0, false);
            editor->Invalidate();
        }
    }

    void AnswerInput() {
        if (!run.App().GetTerminal().IsInputPending())
            return;
        if (CTerminalView* terminal = TerminalView(run))
            Type(terminal, QString::number(Pick(1000)) + QLatin1Char('\n'));
    }

    CRunningApp& run;
    std::mt19937 random;
};
} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT

private slots:
    void randomUseBreaksNothing();
};

void MonkeyTest::randomUseBreaksNothing() {
    const CWatchdog watchdog("the random use");
    const int steps = EnvNumber("KAVRO_MONKEY_STEPS", 300);
    const auto seed = static_cast<unsigned>(EnvNumber("KAVRO_MONKEY_SEED", 20261224));
    // No file is ever written: the file dialogs are refused and the boxes answer No.
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    CRunningApp run;
    QVERIFY(run.started);
    CMonkey monkey(run, seed);
    QElapsedTimer clock;
    for (int step = 0; step < steps; ++step) {
        const QString where = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
        monkey.Act();
        clock.start();
        Idle(1);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(where + QStringLiteral(": the loop hung")));
        const QString broken = monkey.BrokenInvariant();
        QVERIFY2(broken.isEmpty(), qPrintable(where + QStringLiteral(": ") + broken));
    }
    // Whatever it left running stops when asked.
    for (CDocument* doc : run.ProgramDocs())
        static_cast<CKavroDoc*>(doc)->GetMachine().Stop();
    QVERIFY(WaitFor([&] {
        for (CDocument* doc : run.ProgramDocs())
            if (static_cast<CKavroDoc*>(doc)->GetMachine().GetState() == VMState::Running)
                return false;
        return true;
    }));
}

KAVRO_GUI_TEST_MAIN(MonkeyTest)
#include "MonkeyTest.moc"
