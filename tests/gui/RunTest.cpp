// Whole runs through the real commands, the real machine and its worker thread: compiling on
// demand, compile errors, pausing and stepping, run-time errors, input from the terminal, and
// closing documents whose programs run.
#include "GuiTestSupport.h"

#include <QRegularExpression>

#include "app/CTerminalView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "support/CWatchdog.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace guitest;

namespace {
const char* const kCounting = "программа\n"
                              "    ф32 i := 0;\n"
                              "    цикл\n"
                              "        i := i + 1\n"
                              "    повторить\n"
                              "конец";
const char* const kThreePrints = "программа\n"
                                 "    печать(1);\n"
                                 "    печать(2);\n"
                                 "    печать(3)\n"
                                 "конец";
const char* const kDoubling = "программа\n"
                              "    ф32 a;\n"
                              "    a := ввод();\n"
                              "    печать(a * 2)\n"
                              "конец";
// Arrays that refer to themselves, each garbage at the next step; at the end, or never.
const char* const kCyclesLetGo = "программа\n"
                                 "    ф32 a, i;\n"
                                 "    для i от 1 до 100000 цикл\n"
                                 "        a := лок [1] ф32;\n"
                                 "        a[0] := a\n"
                                 "    повторить;\n"
                                 "    a := 0\n"
                                 "конец";
const char* const kCyclesForEver = "программа\n"
                                   "    ф32 a;\n"
                                   "    цикл\n"
                                   "        a := лок [1] ф32;\n"
                                   "        a[0] := a\n"
                                   "    повторить\n"
                                   "конец";
const char* const kIndexError = "программа\n"
                                "    ф32 а;\n"
                                "    а := лок [2] ф32;\n"
                                "    печать(а[5])\n"
                                "конец";

// Counts back from the newest line: 0 is the last one, 1 the one before it. The lambda returns a
// copy, so nothing refers into the history once ReadLines is over. fromEnd must be less than the
// number of lines; the unsigned subtraction would otherwise wrap round to a huge index.
std::string LastTerminalLine(CRunningApp& run, int fromEnd = 0) {
    return run.App().GetTerminal().ReadLines(
        [&](const CTerminalHistory& lines) { return lines[lines.size() - 1 - size_t(fromEnd)]; });
}

// A run begins on a line of its own, under a line that names the program and the time.
bool IsRunSeparator(const std::string& line, const char* program = "Kavro1") {
    return QRegularExpression(QString::fromUtf8("^—— %1, \\d\\d:\\d\\d:\\d\\d ——$").arg(program))
        .match(QString::fromStdString(Utf8(line)))
        .hasMatch();
}

// The terminal's last lines end with `lines`, each run's output under its separator ("--").
bool TerminalEndsWith(CRunningApp& run, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = LastTerminalLine(run, int(lines.size() - 1 - i));
        if (lines[i] == "--" ? !IsRunSeparator(line) : line != lines[i])
            return false;
    }
    return true;
}

// The address of the installed code serves as its identity: an equal address before and after a
// command means the code was left in place. Callers only compare the pointer and don't read
// through it.
const CVMCommand* InstalledCode(CKavroDoc* doc) {
    return doc->GetMachine().GetCode().data();
}
} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunCompilesAndTheSecondDoesNot();
    void compileErrorPutsTheCaretAndStartsNothing();
    void failedCompileKeepsTheMachineAsItWas();
    void compileOfAnUnchangedTextOnlyWhenForced();
    void pauseStepAndStop();
    void stepIntoFromStoppedExecutesNothing();
    void runToCursorAndContinue();
    void runToCursorOnALineNeverReachedRunsToTheEnd();
    void editingWhilePausedThenRunStartsFromTheBeginning();
    void restartWhilePausedStartsAgain();
    void runTimeErrorIsReportedAndStops();
    void theArraysARunLeftGoWhenItEndsOrIsStopped();
    void inputTypedIntoTheTerminal();
    void stopWhileWaitingForInput();
    void refusalsThatSlipThroughAreShown();
    void theEndIsPolledWithoutIdle();
    void closingDocumentsWhoseProgramsRunDoesNotHang();
    void exitWhileAProgramWaitsForInput();
    void statusBarShowsTheProgramAndTheCaret();
    void terminalShowsItselfForOutput();
    void terminalShowsItselfForInput();
    void programCommandsActOnTheProgramTheTerminalServes();
};

void RunTest::firstRunCompilesAndTheSecondDoesNot() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(!run.ActiveEditor()->IsModifiedSinceCompile());
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == "1 2 3 "; }));
    const CVMCommand* code = InstalledCode(doc);
    QVERIFY(code != nullptr);

    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return TerminalEndsWith(run, {"--", "1 2 3 ", "--", "1 2 3 "}); }));
    QCOMPARE(InstalledCode(doc), code); // the same code: nothing was compiled again
    QVERIFY(run.boxes.shown.empty());
}

void RunTest::compileErrorPutsTheCaretAndStartsNothing() {
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetProgram(editor, "программа\n"
                       "    печать(1);\n"
                       "    ~печать(2)\n"
                       "конец");
    Key(editor, Qt::Key_F5);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    const CMessageBoxRequest& box = run.boxes.shown[0];
    QCOMPARE(Utf8(box.caption), std::string("Ошибка компиляции"));
    QCOMPARE(FirstLine(Utf8(box.text)), std::string("Синтаксическая ошибка"));
    QCOMPARE(box.icon, MsgIcon::Warning);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QCOMPARE(box.owner, static_cast<QWidget*>(editor));
    QCOMPARE(editor->GetCaret(), (TextPos{2, 4}));
    QVERIFY(!editor->HasSelection());
    QCOMPARE(run.ActiveDoc()->GetMachine().GetState(), VMState::Stopped);
    QCOMPARE(run.ActiveDoc()->GetMachine().GetCodeCount(), 0);
    QVERIFY(editor->IsModifiedSinceCompile());
}

void RunTest::failedCompileKeepsTheMachineAsItWas() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CKavroView* editor = run.ActiveEditor();
    SetProgram(editor, kCounting);
    // Stepping into a stopped program compiles it and pauses at its first command, which gives the
    // test a paused machine with installed code and no timing to wait for.
    QVERIFY(run.Main().ExecuteCommand(cmd::kStepInto));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    const CVMCommand* code = InstalledCode(doc);
    const int count = doc->GetMachine().GetCodeCount();
    // At the very start of the text the ~ comes before программа, so the compile below must fail.
    editor->MoveCaret(0, 0, false);
    Type(editor, QStringLiteral("~"));
    // True means only that the command was handled; the failure itself shows in the message box.
    QVERIFY(run.Main().ExecuteCommand(cmd::kCompile));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    // Address and count together show that the paused program kept its code: a failed compile must
    // not replace or empty it.
    QCOMPARE(InstalledCode(doc), code);
    QCOMPARE(doc->GetMachine().GetCodeCount(), count);
    QVERIFY(editor->IsModifiedSinceCompile());
}

void RunTest::compileOfAnUnchangedTextOnlyWhenForced() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    // The text is new to the document, so even an unforced compile does the work here. The next
    // call finds the text unchanged and succeeds without touching the code.
    QVERIFY(doc->Compile(false));
    const CVMCommand* code = InstalledCode(doc);
    QVERIFY(doc->Compile(false));
    QCOMPARE(InstalledCode(doc), code);
    QVERIFY(run.Main().ExecuteCommand(cmd::kCompile)); // F7 forces
    // The forced compile installs a new array although the text is the same, hence the different
    // address.
    QVERIFY(InstalledCode(doc) != code);
}

void RunTest::pauseStepAndStop() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kCounting);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Running);
    // While running: only stop, pause, compile and the window commands.
    for (const int id : {cmd::kRun, cmd::kRestart, cmd::kRunToCursor, cmd::kStepInto, cmd::kVmStep})
        QVERIFY(!run.Main().QueryCommand(id).enabled);
    for (const int id :
         {cmd::kStop, cmd::kPause, cmd::kCompile, cmd::kCodeWindow, cmd::kStackWindow})
        QVERIFY(run.Main().QueryCommand(id).enabled);

    QVERIFY(run.Main().ExecuteCommand(cmd::kPause));
    QVERIFY(WaitState(doc, VMState::Paused));
    QVERIFY(!run.Main().QueryCommand(cmd::kPause).enabled);
    QVERIFY(run.Main().QueryCommand(cmd::kStop).enabled);
    QVERIFY(run.Main().QueryCommand(cmd::kRun).enabled);

    // One machine command from paused executes exactly one. The pause takes effect after the
    // step in progress: the lock waits for it.
    const auto pcAndLine = [doc] {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        const int32_t pc = doc->GetMachine().GetPc();
        return std::pair(pc, doc->GetMachine().GetCode()[size_t(pc)]);
    };
    const auto [pc, next] = pcAndLine();
    QVERIFY(run.Main().ExecuteCommand(cmd::kVmStep));
    QVERIFY(WaitState(doc, VMState::Paused));
    if (next.opcode != Opcode::Jump && next.opcode != Opcode::Cond)
        QCOMPARE(pcAndLine().first, pc + 1);

    // Step into pauses before the next statement: the loop's only one, on line 4, once control
    // has left the place it stood (a pass later when that was on line 4 too).
    const auto counted = [doc] {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        return doc->GetMachine().GetMemory().At(0).Number();
    };
    const int32_t before = counted();
    Key(run.ActiveEditor(), Qt::Key_F11);
    QVERIFY(WaitFor([&] {
        return doc->GetMachine().GetState() == VMState::Paused && pcAndLine().second.line == 4;
    }));
    QVERIFY(counted() == before || counted() == before + 1);

    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    QVERIFY(!run.Main().QueryCommand(cmd::kStop).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kPause).enabled);
    QVERIFY(run.boxes.shown.empty());
}

void RunTest::stepIntoFromStoppedExecutesNothing() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    Key(run.ActiveEditor(), Qt::Key_F11);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    // Command 0 is the next to execute: the step compiled the program and paused it before its
    // first command.
    QCOMPARE(doc->GetMachine().GetPc(), 0);
    // Gives the worker time to move on if it had wrongly been started; the counter is then
    // compared once more.
    Idle(50);
    QCOMPARE(doc->GetMachine().GetPc(), 0);
    // The terminal has one empty line before anything is written, so reading the last line is
    // valid here too.
    QCOMPARE(LastTerminalLine(run), std::string());
}

void RunTest::runToCursorAndContinue() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    run.ActiveEditor()->MoveCaret(3, 2, false); // the line of печать(3)
    Key(run.ActiveEditor(), Qt::Key_F10, Qt::ControlModifier);
    QVERIFY(WaitState(doc, VMState::Paused));
    {
        // The block limits the lock to this one read and releases it before the program is told to
        // continue.
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        QCOMPARE(doc->GetMachine().GetCode()[size_t(doc->GetMachine().GetPc())].line, 4);
    }
    // The pause comes before the first command of the cursor's line: 1 and 2 are printed, 3 is
    // not.
    QCOMPARE(LastTerminalLine(run), std::string("1 2 "));
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun)); // continues from the paused command
    QVERIFY(WaitState(doc, VMState::Stopped));
    QCOMPARE(LastTerminalLine(run), std::string("1 2 3 "));
}

void RunTest::runToCursorOnALineNeverReachedRunsToTheEnd() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    run.ActiveEditor()->MoveCaret(4, 0, false); // конец: no command waits there before End
    QVERIFY(run.Main().ExecuteCommand(cmd::kRunToCursor));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == "1 2 3 "; }));
    // Accepts both ends, a pause at the End command and a plain stop; only a program that goes on
    // running fails.
    QVERIFY(WaitFor([&] { return doc->GetMachine().GetState() != VMState::Running; }));
}

void RunTest::editingWhilePausedThenRunStartsFromTheBeginning() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CKavroView* editor = run.ActiveEditor();
    SetProgram(editor, kThreePrints);
    editor->MoveCaret(2, 0, false);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRunToCursor));
    QVERIFY(WaitState(doc, VMState::Paused));
    QCOMPARE(LastTerminalLine(run), std::string("1 "));
    Type(editor, QStringLiteral(" "));    // an edit that changes nothing of the program
    run.boxes.answers = {MsgResult::Yes}; // asked first, the user lets it start again
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(run.boxes.shown[0].buttons, MsgButtons::YesNo);
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(WaitFor([&] { return TerminalEndsWith(run, {"--", "1 ", "--", "1 2 3 "}); }));
}

void RunTest::restartWhilePausedStartsAgain() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    run.ActiveEditor()->MoveCaret(3, 0, false);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRunToCursor));
    QVERIFY(WaitState(doc, VMState::Paused));
    Key(run.ActiveEditor(), Qt::Key_F5, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return TerminalEndsWith(run, {"--", "1 2 ", "--", "1 2 3 "}); }));
    QVERIFY(WaitState(doc, VMState::Stopped));
}

void RunTest::theArraysARunLeftGoWhenItEndsOrIsStopped() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    const auto census = [doc] {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        return doc->GetMachine().GetArrays().Census();
    };
    // A hundred thousand cycles made and let go: none is left once the program has ended.
    SetProgram(run.ActiveEditor(), kCyclesLetGo);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Stopped, 20000));
    QCOMPARE(census().arrays, int64_t{0});
    QCOMPARE(census().bytes, int64_t{0});

    // Stopped while it makes them: what its variable and the stack hold (the step's array, one
    // just made) is left for the windows, the cycles of the steps before go.
    const auto collections = [doc] {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        return doc->GetMachine().GetArrays().GetCollections();
    };
    const int64_t before = collections();
    SetProgram(run.ActiveEditor(), kCyclesForEver);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return collections() > before + 2; }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QVERIFY2(WaitFor([&] {
                 const int64_t left = census().arrays;
                 return left >= 1 && left <= 2;
             }),
             std::to_string(census().arrays).c_str());
    // The next run lets those go too.
    SetProgram(run.ActiveEditor(), kThreePrints);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Stopped));
    QCOMPARE(census(), CHeapCensus{});
    QVERIFY(run.boxes.shown.empty());
}

void RunTest::runTimeErrorIsReportedAndStops() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kIndexError);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return !run.boxes.shown.empty(); }));
    const CMessageBoxRequest& box = run.boxes.shown[0];
    QCOMPARE(Utf8(box.caption), std::string("Ошибка исполнения"));
    QCOMPARE(Utf8(box.text), std::string("Индекс 5 вне границ массива а [0 : 1] в строке 4.\n\n"
                                         "Строка: 4\nКоманда: LOAD ARR\nАргумент: пусто32\n"
                                         "Ошибка: Индекс выходит за границы"));
    QCOMPARE(box.icon, MsgIcon::Error);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QCOMPARE(box.owner, static_cast<QWidget*>(&run.Main()));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    QVERIFY(!run.Main().QueryCommand(cmd::kStop).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kPause).enabled);
    QVERIFY(run.Main().QueryCommand(cmd::kRun).enabled);
    Idle(30);
    QCOMPARE(int(run.boxes.shown.size()), 1); // reported once
}

void RunTest::inputTypedIntoTheTerminal() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CKavroView* editor = run.ActiveEditor();
    SetProgram(editor, kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    // The keys may be sent only once the program has asked for input, since the terminal comes up
    // in answer to that request.
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    // The waiting program brings the terminal up, ready for the keys.
    CTerminalView* terminal = TerminalView(run);
    QVERIFY(WaitFor([&] { return run.Main().GetActiveView() == terminal; }));
    Key(terminal, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    Key(terminal, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    // Return completes the line and releases the waiting program, which then computes 21 * 2.
    Key(terminal, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QVERIFY(WaitState(doc, VMState::Stopped));
    QVERIFY(WaitFor([&] { return LastTerminalLine(run) == "42 "; }));
    // The typed line stays in the history above the output: "21" is the last line but one, "42 "
    // the last.
    QCOMPARE(LastTerminalLine(run, 1), std::string("21"));
}

void RunTest::stopWhileWaitingForInput() {
    const CWatchdog watchdog("stopping a program that waits for input");
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    QVERIFY(WaitFor([&] { return !run.App().GetTerminal().IsInputPending(); }));
    // The next run waits again normally.
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Running);
    QVERIFY(run.boxes.shown.empty());
}

void RunTest::refusalsThatSlipThroughAreShown() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kCounting);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    // Past the enabling, as when the state changes between the update and the command.
    QVERIFY(doc->OnCommand(cmd::kRun));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(Utf8(run.boxes.shown[0].text),
             std::string("Виртуальная машина должна быть остановлена или приостановлена"));
    QCOMPARE(run.boxes.shown[0].icon, MsgIcon::Warning);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Running); // the program goes on
    // Stops the machine directly, not by a command, so that the pause below meets a stopped
    // program.
    doc->GetMachine().Stop();
    // True again means handled, not carried out: the refusal is shown as a second box.
    QVERIFY(doc->OnCommand(cmd::kPause));
    QCOMPARE(int(run.boxes.shown.size()), 2);
    QCOMPARE(Utf8(run.boxes.shown[1].text),
             std::string("виртуальная машина должна быть запущена!"));
}

void RunTest::theEndIsPolledWithoutIdle() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kThreePrints);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    // qWait processes events without ever blocking, so no idle time comes: the poll the machine
    // asked for at its end polls.
    QTRY_COMPARE_WITH_TIMEOUT(doc->GetMachine().GetState(), VMState::Stopped, 5000);
    QTest::qWait(50);
    QVERIFY(!doc->GetMachine().Poll()); // the change was taken by that poll
}

void RunTest::closingDocumentsWhoseProgramsRunDoesNotHang() {
    const CWatchdog watchdog("closing documents whose programs run");
    CRunningApp run;
    SetProgram(run.ActiveEditor(), kCounting);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    run.Main().ExecuteCommand(cmd::kFileNew);
    SetProgram(run.ActiveEditor(), kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    for (CDocument* doc : run.ProgramDocs()) {
        doc->SetModifiedFlag(false);
        run.App().OnFileClose(doc);
    }
    QCOMPARE(int(run.ProgramDocs().size()), 0);
    QVERIFY(!run.App().GetTerminal().IsInputPending());
}

void RunTest::exitWhileAProgramWaitsForInput() {
    const CWatchdog watchdog("the exit while a program waits for input");
    CRunningApp run;
    SetProgram(run.ActiveEditor(), kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    run.boxes.answers = {MsgResult::No};
    QVERIFY(run.Main().close());
    QCOMPARE(int(run.ProgramDocs().size()), 0);
}

// The active program's state and the editor's caret, as panes of the status bar, at all times.
void RunTest::statusBarShowsTheProgramAndTheCaret() {
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CKavroView* editor = run.ActiveEditor();
    const auto program = [&] { return run.Main().GetProgramPaneText(); };
    const auto shows = [&](const char* text) {
        return WaitFor([&] { return program() == QString::fromUtf8(text); });
    };
    QVERIFY(shows("Остановлена"));
    QCOMPARE(run.Main().GetCaretPaneText(), QString::fromUtf8("Стр 1, Стб 1"));
    SetProgram(editor, kCounting);
    editor->MoveCaret(3, 4, false);
    QVERIFY(WaitFor(
        [&] { return run.Main().GetCaretPaneText() == QString::fromUtf8("Стр 4, Стб 5"); }));

    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(shows("Выполняется"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kPause));
    QVERIFY(WaitState(doc, VMState::Paused));
    // A worker that a loaded machine let run little may pause before the loop: it goes on.
    for (int attempt = 0; attempt < 50 && doc->GetPausedLine() < 3; ++attempt) {
        QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
        Idle(20);
        QVERIFY(run.Main().ExecuteCommand(cmd::kPause));
        QVERIFY(WaitState(doc, VMState::Paused));
    }
    const int line = doc->GetPausedLine();
    QVERIFY2(line >= 3 && line <= 5, qPrintable(QString::number(line))); // inside the loop
    const QString paused = QString::fromUtf8("Приостановлена, строка %1").arg(line);
    QVERIFY2(shows(paused.toUtf8().constData()), qPrintable(program()));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QVERIFY(shows("Остановлена"));

    SetProgram(editor, kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(shows("Ожидает ввода"));
    // With the terminal active, the panes tell of the program it serves; no editor, no caret.
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == run.Main().GetTerminalFrame(); }));
    QVERIFY(shows("Ожидает ввода"));
    // The panes follow at the next idle moment.
    QVERIFY(WaitFor([&] { return run.Main().GetCaretPaneText().isEmpty(); }));
    QVERIFY(shows("Ожидает ввода"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QVERIFY(shows("Остановлена"));

    run.App().GetFrames(doc).front()->ActivateFrame();
    SetProgram(run.ActiveEditor(), kIndexError);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(shows("Остановлена из-за ошибки"));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    SetProgram(run.ActiveEditor(), kThreePrints);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(shows("Остановлена"));
}

// A program that writes while the terminal is hidden shows it, checked in the menu, where it
// covers nothing of the window the user works in, which keeps the keys and stays on top.
void RunTest::terminalShowsItselfForOutput() {
    CRunningApp run;
    CMDIChildWnd* editorFrame = run.Main().MDIGetActive();
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    QVERIFY(terminal->isHidden());
    SetProgram(run.ActiveEditor(), kThreePrints);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return !terminal->isHidden(); }));
    QVERIFY(run.Main().QueryCommand(cmd::kTerminal).checked);
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
    QMdiArea* area = run.Main().findChild<QMdiArea*>();
    const auto stack = area->subWindowList(QMdiArea::StackingOrder);
    QCOMPARE(stack.back(), static_cast<QMdiSubWindow*>(editorFrame));
    QCOMPARE(stack[stack.size() - 2], static_cast<QMdiSubWindow*>(terminal));
    QVERIFY(!terminal->geometry().intersects(editorFrame->geometry()));
    QVERIFY(!run.Main().IsCovered(terminal));
    // Raised over the editor by hand, a click into the editor, or on its title bar, brings it up
    // again.
    QVERIFY(WaitState(run.ActiveDoc(), VMState::Stopped));
    terminal->move(editorFrame->pos());
    terminal->raise();
    QTest::mouseClick(run.ActiveEditor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).back(),
             static_cast<QMdiSubWindow*>(editorFrame));
    terminal->raise();
    QTest::mouseClick(editorFrame, Qt::LeftButton, {}, QPoint(editorFrame->width() / 2, 5));
    QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).back(),
             static_cast<QMdiSubWindow*>(editorFrame));
    QCOMPARE(run.Main().MDIGetActive(), editorFrame);
    // Hidden again, it stays hidden while nothing is written.
    QVERIFY(WaitState(run.ActiveDoc(), VMState::Stopped));
    Idle();
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    Idle(50);
    QVERIFY(terminal->isHidden());
}

// A program that waits for a line brings the terminal up and gives it the keys.
void RunTest::terminalShowsItselfForInput() {
    CRunningApp run;
    CMDIChildWnd* terminal = run.Main().GetTerminalFrame();
    SetProgram(run.ActiveEditor(), kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == terminal; }));
    QVERIFY(!terminal->isHidden());
    QVERIFY(run.Main().QueryCommand(cmd::kTerminal).checked);
    // An active frame isn't enough for typing: the view inside it must hold the keyboard focus.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(TerminalView(run)));
}

// While the terminal is active, the program commands act on the program waiting for input, else
// on the program last active.
void RunTest::programCommandsActOnTheProgramTheTerminalServes() {
    CRunningApp run;
    CKavroDoc* waiting = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kDoubling);
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    CKavroDoc* other = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kCounting);
    // Back to the first document, so that the run command starts the program that asks for input
    // and not the counting one.
    run.App().GetFrames(waiting).front()->ActivateFrame();
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == run.Main().GetTerminalFrame(); }));
    // The order matters: this makes the other program the last active one, and only then is the
    // terminal activated. The two rules for choosing a program now give different answers.
    run.App().GetFrames(other).front()->ActivateFrame();
    run.Main().GetTerminalFrame()->ActivateFrame();   // the user clicks into the terminal
    QCOMPARE(run.Main().GetActiveProgram(), waiting); // the one waiting, not the last active
    QVERIFY(run.Main().QueryCommand(cmd::kStop).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kRun).enabled); // it runs
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(waiting->GetMachine().GetState(), VMState::Stopped);
    QCOMPARE(other->GetMachine().GetState(), VMState::Stopped);
    // Nobody waits: the program last active, and its window stays where it is.
    QCOMPARE(run.Main().GetActiveProgram(), other);
    // The terminal is still active, so this run command reaches the other program through the
    // second rule.
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QCOMPARE(other->GetMachine().GetState(), VMState::Running);
    QVERIFY(run.Main().QueryCommand(cmd::kPause).enabled);
    QVERIFY(run.Main().ExecuteCommand(cmd::kPause));
    QVERIFY(WaitState(other, VMState::Paused));
    // Running and pausing that program must not take the activation away from the terminal.
    QCOMPARE(run.Main().MDIGetActive(), run.Main().GetTerminalFrame());
    // Saving stays the program window's: the terminal has no file.
    QVERIFY(!run.Main().QueryCommand(cmd::kFileSave).enabled);
    // A paused program can be stopped from the terminal as well as a running one.
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QVERIFY(run.boxes.shown.empty());
}

// The test class with its Q_OBJECT is defined in this source, not in a header, so the moc output
// has to be included here, after the class.
KAVRO_GUI_TEST_MAIN(RunTest)
#include "RunTest.moc"
