// What users meet in the IDE: large and odd files, programs that never end, output floods, and
// closing the application while programs run or wait.
#include "GuiTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "support/CWatchdog.h"

using namespace guitest;

namespace {

size_t TerminalBytes(CRunningApp& run) {
    return run.App().GetTerminal().ReadLines(
        [](const CTerminalHistory& lines) { return lines.GetBytes() + lines.size(); });
}

const char* const kEndless = "программа\n"
                             "    ф32 i := 0;\n"
                             "    цикл i := i + 1 повторить\n"
                             "конец";
const char* const kFlood = "программа\n"
                           "    ф32 i;\n"
                           "    для i от 1 цикл печать(i); печатькс() повторить\n"
                           "конец";
const char* const kFloodOnOneLine = "программа\n"
                                    "    ф32 i;\n"
                                    "    для i от 1 цикл печать(i) повторить\n"
                                    "конец";
const char* const kWaiting = "программа\n"
                             "    печать(ввод())\n"
                             "конец";

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }
    void largeAndOddFilesOpenAndSaveUnchanged_data();
    void largeAndOddFilesOpenAndSaveUnchanged();
    void aProgramTooLongIsACompileError();
    void anEndlessLoopStops();
    void stopDuringAnOutputFlood();
    void aFloodWithoutLineEndsStaysBounded();
    void closingTheApplicationWhileProgramsRunAndWait();

private:
    QTemporaryDir dir;
};

void FaultsTest::largeAndOddFilesOpenAndSaveUnchanged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray big = QByteArray("\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\r\n%"); // программа
    big += QByteArray(10 << 20, 'x');
    big += QByteArray("\r\n\xEA\xEE\xED\xE5\xF6"); // конец
    QTest::newRow("ten megabytes") << big;
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n\0\r\nc", 9);
    QByteArray high;
    for (int b = 0x80; b <= 0xBF; ++b)
        high += char(b);
    QTest::newRow("0x80-0xBF and 0x98") << high + "\r\n\x98\x98";
    QTest::newRow("empty") << QByteArray();
}

void FaultsTest::largeAndOddFilesOpenAndSaveUnchanged() {
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath(QStringLiteral("file.kvr"));
    QVERIFY(WriteBytes(path, bytes));
    CRunningApp run;
    CDocument* doc = run.App().OpenDocumentFile(path.toStdString());
    QVERIFY(doc != nullptr);
    run.ActiveEditor()->repaint(); // drawn without trouble, whatever the bytes
    doc->SetModifiedFlag(true);
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSave));
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(ReadBytes(path), bytes);
}

void FaultsTest::aProgramTooLongIsACompileError() {
    CRunningApp run;
    std::string program = "программа\nф32 x;\n";
    for (int i = 0; i < 2100; ++i)
        program += "x := 1;\n";
    program += "x := 1\nконец";
    SetProgram(run.ActiveEditor(), program.c_str());
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(FirstLine(Utf8(run.boxes.shown[0].text)), std::string("Слишком длинная программа"));
    QCOMPARE(run.ActiveEditor()->GetCaret().line, 2049);
    QCOMPARE(run.ActiveDoc()->GetMachine().GetState(), VMState::Stopped);
}

void FaultsTest::anEndlessLoopStops() {
    const CWatchdog watchdog("stopping an endless loop");
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kEndless);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    Idle(100);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Running);
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    QVERIFY(run.boxes.shown.empty());
    // And it runs again from the start.
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitState(doc, VMState::Running));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
}

void FaultsTest::stopDuringAnOutputFlood() {
    const CWatchdog watchdog("stopping an output flood");
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), kFlood);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    QVERIFY(WaitFor([&] { return TerminalBytes(run) > 100000; }));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    Idle(50);
    const size_t after = TerminalBytes(run);
    Idle(100);
    QCOMPARE(TerminalBytes(run), after); // the output has stopped
    QVERIFY(run.boxes.shown.empty());
}

// A program printing without line ends on a full history: the terminal keeps the latest text
// within its bounds, a stop lands, and a clear leaves nothing of it.
void FaultsTest::aFloodWithoutLineEndsStaysBounded() {
    const CWatchdog watchdog("a flood without line ends", std::chrono::seconds(100));
    CRunningApp run;
    CKavroDoc* doc = run.ActiveDoc();
    CTerminalDoc& terminal = run.App().GetTerminal();
    terminal.AppendOutput(std::string(CTerminalHistory::kMaxBytes, 'x')); // full at once
    SetProgram(run.ActiveEditor(), kFloodOnOneLine);
    QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    // Shown beside the editor, the terminal reads the text meanwhile.
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    doc->GetEditorView()->GetParentFrame()->ActivateFrame();
    // The program's output starts a line of its own (another writer than the one that filled the
    // terminal); the full line goes, then the new line's beginning as the program prints, more
    // than a megabyte of it.
    const uint64_t before = terminal.GetExtent().droppedBytes;
    QVERIFY(WaitFor(
        [&] {
            return terminal.GetExtent().droppedBytes >
                   before + CTerminalHistory::kMaxBytes + (1u << 20);
        },
        60000));
    const CTerminalHistory::CExtent full = terminal.GetExtent();
    QCOMPARE(full.lines, size_t(1));
    QCOMPARE(full.lastLength, CTerminalHistory::kMaxBytes);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Running);
    QVERIFY(run.Main().ExecuteCommand(cmd::kStop));
    QCOMPARE(doc->GetMachine().GetState(), VMState::Stopped);
    Idle(50);
    const CTerminalHistory::CExtent stopped = terminal.GetExtent();
    Idle(100);
    QCOMPARE(terminal.GetExtent(), stopped); // the output has stopped
    QVERIFY(run.Main().ExecuteCommand(cmd::kClearTerminal));
    QCOMPARE(TerminalBytes(run), size_t(1));
    QVERIFY(run.boxes.shown.empty());
}

void FaultsTest::closingTheApplicationWhileProgramsRunAndWait() {
    const CWatchdog watchdog("closing the application while programs run and wait");
    CRunningApp run;
    const char* const programs[] = {kEndless, kFlood, kWaiting, kWaiting};
    for (size_t i = 0; i < std::size(programs); ++i) {
        if (i > 0)
            QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
        SetProgram(run.ActiveEditor(), programs[i]);
        QVERIFY(run.Main().ExecuteCommand(cmd::kRun));
    }
    QVERIFY(WaitFor([&] { return run.App().GetTerminal().IsInputPending(); }));
    QCOMPARE(int(run.ProgramDocs().size()), 4);
    QElapsedTimer timer;
    timer.start();
    run.boxes.answers = {MsgResult::No, MsgResult::No, MsgResult::No, MsgResult::No};
    QVERIFY(run.Main().close());
    QCOMPARE(int(run.ProgramDocs().size()), 0);
    QVERIFY(timer.elapsed() < 10000); // the terminal went with the application
}

KAVRO_GUI_TEST_MAIN(FaultsTest)
#include "FaultsTest.moc"
