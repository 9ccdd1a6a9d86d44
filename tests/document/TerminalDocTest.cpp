// The terminal document: its text, and the input handshake with real worker threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "document/InputLineLimit.h"
#include "support/Assembly.h"
#include "support/CWatchdog.h"

using namespace assembly;
using namespace std::chrono_literals;

namespace {

// The same character as '\b' in the strings passed to Type.
constexpr int kBackspace = 8;

// The lines are copied inside the callback, so the tests compare a snapshot that later output from
// a worker cannot change.
std::vector<std::string> Lines(const CTerminalDoc& doc) {
    return doc.ReadLines([](const CTerminalHistory& lines) {
        return std::vector<std::string>(lines.begin(), lines.end());
    });
}

// Needs at least one line, which holds here because even a cleared terminal keeps an empty one.
std::string LastLine(const CTerminalDoc& doc) {
    return Lines(doc).back();
}

// The machines run on threads of their own, so a test has to poll for what they do. A condition
// that never comes true gives false after 20 seconds instead of hanging the run, and the steady
// clock keeps that limit unaffected by changes to the system time.
template <typename Condition>
bool Await(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

void Type(CTerminalDoc& doc, const std::string& text) {
    // As unsigned values the cp1251 letters above 127 do not turn negative where char is signed.
    for (unsigned char c : text)
        doc.InputCharacter(c);
}

// Reads a line with вводмс, prints it with печатьмс and reads again with ввод into cell 0.
std::vector<CVMCommand> Echo() {
    return {
        C(Opcode::Push, I(0)),
        C(Opcode::Call, Sys(&SysInputChars)),
        C(Opcode::Push, I(1)),
        C(Opcode::Call, Sys(&SysPrintChars)),
        C(Opcode::Store, E()),
        C(Opcode::Push, I(0)),
        C(Opcode::Call, Sys(&SysInput)),
        C(Opcode::Store, Ref(0)),
        C(Opcode::End),
    };
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.OnNewDocument()); }

    // Starts the echo program; whether it came to wait for its first line.
    bool StartEcho(CVirtualMachine& machine) {
        // The program is running on its worker when Start returns, so the wait for the first read
        // has to be awaited before a test types anything.
        machine.InstallCode(Echo());
        machine.Start(StepMode::Run, -1);
        return Await([&] { return doc.IsInputPending(); });
    }

    // Each test declares its machines locally, so they are destroyed before the document they
    // write to.
    CTerminalDoc doc;
};

TEST_F(Terminal, StartsWithTheGreetingAndIgnoresKeys) {
    const std::vector<std::string> greeting = {
        "Терминал эмулятора Kavro."_cp, "Окно терминала содержит ввод/вывод программ эмулятора."_cp,
        ""};
    EXPECT_EQ(Lines(doc), greeting);
    // No program waits for input, so these keys are dropped, Enter included, and are not kept for
    // a later read.
    Type(doc, "abc\r");
    EXPECT_EQ(Lines(doc), greeting);
    EXPECT_FALSE(doc.IsInputPending());
}

TEST_F(Terminal, OutputGoesToTheLastLine) {
    CVirtualMachine machine(doc);
    machine.InstallCode({C(Opcode::Push, I(1)), C(Opcode::Push, I(1)),
                         C(Opcode::Call, Sys(&SysPrint)), C(Opcode::Store, E()),
                         C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysNewLine)),
                         C(Opcode::Store, E()), C(Opcode::Push, I(2)), C(Opcode::Push, I(1)),
                         C(Opcode::Call, Sys(&SysPrint)), C(Opcode::Store, E()), C(Opcode::End)});
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return machine.GetState() == VMState::Stopped; }));
    const auto lines = Lines(doc);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "1 ");
    EXPECT_EQ(lines[3], "2 ");
}

TEST_F(Terminal, TypingWithBackspaceHandsOverTheEditedLine) {
    CVirtualMachine machine(doc);
    ASSERT_TRUE(StartEcho(machine));
    // Backspace removes the 2, the 3 takes its place and the tab is left out, so Enter hands over
    // "13". The completed line can be read at once, since Enter is handled on the calling thread.
    Type(doc, "12\b3\t\r");
    EXPECT_EQ(doc.GetInputLine(), "13");
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); })); // the second read
    const auto lines = Lines(doc);
    // Enter moved the output to a new line, so the typed line is now the last but one.
    EXPECT_EQ(lines[lines.size() - 2], "13");
    EXPECT_EQ(lines.back(), "13 "); // печатьмс echoed it on the new line
    Type(doc, "5\r");
    ASSERT_TRUE(Await([&] { return machine.GetState() == VMState::Stopped; }));
    EXPECT_EQ(machine.GetMemory().At(0).AsInteger(), 5);
}

TEST_F(Terminal, BackspaceTakesBackAPrintedPrompt) {
    CVirtualMachine machine(doc);
    doc.AppendOutput("?");
    ASSERT_TRUE(StartEcho(machine));
    // The first Backspace removes the "?", although it was printed and not typed. The second finds
    // nothing to remove and must leave both the line and the typed text empty.
    doc.InputCharacter(kBackspace);
    doc.InputCharacter(kBackspace); // on an empty line and empty typed text: nothing
    EXPECT_EQ(LastLine(doc), "");
    EXPECT_EQ(doc.GetTyped(), "");
    machine.Stop();
}

TEST_F(Terminal, TypingPastTheLimitIsRefusedAndTheLineStillGoes) {
    CVirtualMachine machine(doc);
    ASSERT_TRUE(StartEcho(machine));
    // One short of the limit, so y fills the line exactly and z is one too many. After Backspace
    // there is room for just one character again, which w takes.
    const std::string most(kInputLineLimit - 1, 'x');
    doc.InputText(most + "yz");
    EXPECT_EQ(doc.GetTyped(), most + "y"); // z is refused: neither typed nor shown
    EXPECT_EQ(LastLine(doc).back(), 'y');
    Type(doc, "\bw\r"); // Backspace and Enter still work
    EXPECT_EQ(doc.GetInputLine(), most + "w");
    machine.Stop();
}

// ввод() twice, the sum into cell 0.
std::vector<CVMCommand> ReadTwo() {
    return {C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysInput)),
            C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysInput)),
            C(Opcode::Add),        C(Opcode::Store, Ref(0)),
            C(Opcode::End)};
}

TEST_F(Terminal, APasteTypesEachLineAsTheProgramAsksForIt) {
    CVirtualMachine machine(doc);
    machine.InstallCode(ReadTwo());
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); }));
    // "\r\n" and "\n" each end one line. The first line answers the first read at once, while "22"
    // has to wait until the program reads again. "rest" has no line end and is left over after the
    // program stops.
    doc.InputText("20\r\n22\nrest");
    ASSERT_TRUE(Await([&] { return machine.GetState() == VMState::Stopped; }));
    EXPECT_EQ(machine.GetMemory().At(0).AsInteger(), 42);
    const std::vector<std::string> lines = Lines(doc);
    // The empty last line is where the output went after the second Enter, so "rest" is not shown
    // before a program asks for it.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"20", "22", ""}));
    // What no program waited for is typed into the next program's input.
    machine.InstallCode(Echo());
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.GetTyped() == "rest"; }));
    machine.Stop();
}

// печать(n) without a line end, then печатькс() when `newLine`.
std::vector<CVMCommand> PrintNumber(int32_t n, bool newLine) {
    std::vector<CVMCommand> code = {C(Opcode::Push, I(n)), C(Opcode::Push, I(1)),
                                    C(Opcode::Call, Sys(&SysPrint)), C(Opcode::Store, E())};
    if (newLine)
        code.insert(code.begin(), {C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysNewLine)),
                                   C(Opcode::Store, E())});
    code.push_back(C(Opcode::End));
    return code;
}

// Each program writes from its machine's worker thread. A program's own line ends stay as they
// are: one that begins with a line end shows an empty line.
TEST_F(Terminal, AnotherProgramsOutputStartsOnALineOfItsOwn) {
    // A machine of its own stands for each program, and running first twice shows that a program
    // which stopped and started again still counts as the same one.
    CVirtualMachine first(doc), second(doc), third(doc);
    const auto run = [](CVirtualMachine& machine, std::vector<CVMCommand> code) {
        machine.InstallCode(std::move(code));
        machine.Start(StepMode::Run, -1);
        return Await([&] { return machine.GetState() == VMState::Stopped; });
    };
    ASSERT_TRUE(run(first, PrintNumber(1, false)));
    ASSERT_TRUE(run(first, PrintNumber(2, false))); // the same program goes on on its line
    ASSERT_TRUE(run(second, PrintNumber(3, false)));
    ASSERT_TRUE(run(third, PrintNumber(4, true)));
    const std::vector<std::string> lines = Lines(doc);
    // The 2 continues the line of the 1. The 3 comes from another machine and gets a new line. The
    // third machine gets one too, ends it while it is empty and prints its 4 below.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"1 2 ", "3 ", "", "4 "}));
}

TEST_F(Terminal, ClearingWhileWaitingKeepsWhatWasTyped) {
    CVirtualMachine machine(doc);
    ASSERT_TRUE(StartEcho(machine));
    Type(doc, "ab");
    ASSERT_TRUE(doc.OnCommand(cmd::kClearTerminal));
    EXPECT_EQ(Lines(doc), std::vector<std::string>{""});
    EXPECT_TRUE(doc.IsInputPending());
    Type(doc, "c\r");
    EXPECT_EQ(doc.GetInputLine(), "abc");
    machine.Stop();
}

// What was typed for a run that ends goes with it: the next run reads only its own keys.
TEST_F(Terminal, AStopHandsBackThePreviousLineAndTakesTheTypedTextWithIt) {
    CVirtualMachine machine(doc);
    ASSERT_TRUE(StartEcho(machine));
    Type(doc, "first\r");
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); }));
    Type(doc, "xy"); // not completed
    machine.Stop();
    ASSERT_TRUE(Await([&] { return !doc.IsInputPending(); }));
    EXPECT_EQ(doc.GetInputLine(), "first");
    EXPECT_EQ(doc.GetTyped(), "");
    EXPECT_EQ(LastLine(doc), "first xy"); // what was shown stays shown

    // The next input waits normally and gets only what is typed for it.
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); }));
    Type(doc, "z\r");
    EXPECT_EQ(doc.GetInputLine(), "z");
    machine.Stop();
}

// A paused program still waits: what is typed then is its own, and a restart takes it away.
TEST_F(Terminal, WhatIsTypedWhilePausedGoesWithARestart) {
    CVirtualMachine machine(doc);
    machine.InstallCode(ReadTwo());
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); }));
    machine.Pause();
    Type(doc, "7");
    machine.Stop();
    doc.BeginRun("Kavro1, 12:00:00");
    machine.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.IsInputPending() && doc.GetTyped().empty(); }));
    Type(doc, "5\r");
    EXPECT_EQ(doc.GetInputLine(), "5");
    machine.Stop();
}

// A run begins on a line of its own under its separator; what was pasted for a run that ended
// goes, what a program still waiting was given stays.
TEST_F(Terminal, ARunBeginsUnderItsSeparator) {
    doc.AppendOutput("Начало больше конца! Введите начало: "_cp);
    doc.InputText("1\nleft over");
    doc.BeginRun("Kavro1, 12:00:00");
    const std::vector<std::string> lines = Lines(doc);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Начало больше конца! Введите начало: "_cp,
                                        "—— Kavro1, 12:00:00 ——"_cp, ""}));
    EXPECT_TRUE(doc.ReadLines([](const CTerminalHistory& lines) {
        return lines.IsSeparator(lines.size() - 2) && !lines.IsSeparator(lines.size() - 1) &&
               !lines.IsSeparator(lines.size() - 3);
    }));
    // Nothing pasted before reaches the new run.
    CVirtualMachine machine(doc);
    ASSERT_TRUE(StartEcho(machine));
    EXPECT_EQ(doc.GetTyped(), "");
    // A second run begins while this one waits: what is typed for the waiting one stays.
    Type(doc, "ab");
    doc.BeginRun("Kavro2, 12:00:01");
    EXPECT_EQ(doc.GetTyped(), "ab");
    Type(doc, "\r");
    EXPECT_EQ(doc.GetInputLine(), "ab");
    machine.Stop();
    // Right after an empty last line the separator needs no line of its own before it.
    doc.NewOutputLine();
    const size_t before = Lines(doc).size();
    doc.BeginRun("Kavro1, 12:00:02");
    EXPECT_EQ(Lines(doc).size(), before + 1);
}

TEST_F(Terminal, TwoWaitingMachinesAreServedInTurnAndAStopHandsNothingToTheOther) {
    CVirtualMachine first(doc), second(doc);
    first.InstallCode({C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysInput)),
                       C(Opcode::Store, Ref(0)), C(Opcode::End)});
    second.InstallCode({C(Opcode::Push, I(0)), C(Opcode::Call, Sys(&SysInput)),
                        C(Opcode::Store, Ref(0)), C(Opcode::End)});
    first.Start(StepMode::Run, -1);
    ASSERT_TRUE(Await([&] { return doc.IsInputPending(); }));
    second.Start(StepMode::Run, -1);
    std::this_thread::sleep_for(20ms); // let the second one begin to wait too
    Type(doc, "11\r");
    ASSERT_TRUE(Await([&] { return first.GetState() == VMState::Stopped; }));
    EXPECT_EQ(first.GetMemory().At(0).AsInteger(), 11);
    EXPECT_EQ(second.GetState(), VMState::Running); // still waiting for its own line
    EXPECT_TRUE(doc.IsInputPending());

    // Stopping the first program again (it has ended) and restarting it: the second keeps its
    // place in the queue and gets the next line.
    first.Start(StepMode::Run, -1);
    std::this_thread::sleep_for(20ms);
    first.Stop();
    EXPECT_EQ(second.GetState(), VMState::Running);
    Type(doc, "22\r");
    ASSERT_TRUE(Await([&] { return second.GetState() == VMState::Stopped; }));
    EXPECT_EQ(second.GetMemory().At(0).AsInteger(), 22);
}

TEST_F(Terminal, DestroyingAWaitingMachineDoesNotHang) {
    const CWatchdog watchdog("destroying a machine that waits for input");
    {
        CVirtualMachine machine(doc);
        ASSERT_TRUE(StartEcho(machine));
    }
    EXPECT_FALSE(doc.IsInputPending());
}

TEST_F(Terminal, OutputUpdateRequestsAreMerged) {
    int requests = 0;
    doc.SetOutputHook([&] { ++requests; });
    // A hundred characters and a line end ask for one update between them. The next request comes
    // only after TakeOutputUpdate has fetched that one and more output follows.
    for (int i = 0; i < 100; ++i)
        doc.AppendOutput("x");
    doc.NewOutputLine();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(doc.TakeOutputUpdate());
    EXPECT_FALSE(doc.TakeOutputUpdate());
    doc.AppendOutput("y");
    EXPECT_EQ(requests, 2);
}

TEST_F(Terminal, CommandsOfTheDocument) {
    CCmdUI newWindow{cmd::kWindowNew}, close{cmd::kFileClose}, clear{cmd::kClearTerminal},
        other{cmd::kFileSave};
    EXPECT_TRUE(doc.OnUpdateCommand(newWindow));
    EXPECT_FALSE(newWindow.enabled);
    EXPECT_TRUE(doc.OnUpdateCommand(close));
    EXPECT_FALSE(close.enabled);
    EXPECT_TRUE(doc.OnUpdateCommand(clear));
    EXPECT_TRUE(clear.enabled);
    EXPECT_FALSE(doc.OnUpdateCommand(other));
    EXPECT_FALSE(doc.OnCommand(cmd::kFileSave));
}

} // namespace
