// A program's way to the terminal: what passes on, and what the shell learns of each program.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "document/CProgramTerminal.h"
#include "support/CScriptedTerminal.h"

namespace {

TEST(ProgramTerminal, OutputPassesOnAndIsNoticedOnce) {
    CScriptedTerminal terminal;
    CProgramTerminal program(terminal);
    EXPECT_FALSE(program.TakeWrote());
    program.AppendOutput("a");
    program.NewOutputLine();
    program.AppendOutput("b");
    EXPECT_EQ(terminal.Text(), "a\nb");
    EXPECT_TRUE(program.TakeWrote());
    EXPECT_FALSE(program.TakeWrote());
    EXPECT_FALSE(program.TakeBeganWaiting());
    EXPECT_FALSE(program.IsWaitingForInput());
}

// Two programs wait: each says so, in the order they began; each wait ends with its line.
TEST(ProgramTerminal, WaitsAreKnownInTheOrderTheyBegan) {
    CScriptedTerminal terminal;
    CProgramTerminal first(terminal), second(terminal);
    std::string firstLine, secondLine;
    std::jthread one([&] { firstLine = first.WaitForInputLine({}); });
    terminal.AwaitWaits(1);
    std::jthread two([&] { secondLine = second.WaitForInputLine({}); });
    terminal.AwaitWaits(2);
    EXPECT_TRUE(first.IsWaitingForInput());
    EXPECT_TRUE(second.IsWaitingForInput());
    EXPECT_LT(first.GetWaitOrder(), second.GetWaitOrder());
    EXPECT_TRUE(first.TakeBeganWaiting());
    EXPECT_TRUE(second.TakeBeganWaiting());
    EXPECT_FALSE(first.TakeBeganWaiting());
    EXPECT_FALSE(first.TakeWrote());
    terminal.Type("x");
    terminal.Type("y");
    one.join();
    two.join();
    EXPECT_EQ(firstLine.size() + secondLine.size(), 2u); // each had a line of its own
    EXPECT_FALSE(first.IsWaitingForInput());
    EXPECT_EQ(second.GetWaitOrder(), 0u);
}

// A wait that ends in an error or a release is over too.
TEST(ProgramTerminal, AWaitEndedOtherwiseIsOver) {
    CScriptedTerminal terminal;
    CProgramTerminal program(terminal);
    std::jthread failing([&] { EXPECT_THROW(program.WaitForInputLine({}), ERunTime); });
    terminal.AwaitWaits(1);
    terminal.Fail("stop");
    failing.join();
    EXPECT_FALSE(program.IsWaitingForInput());

    std::stop_source release;
    std::jthread released([&] { program.WaitForInputLine(release.get_token()); });
    terminal.AwaitWaits(2);
    EXPECT_TRUE(program.IsWaitingForInput());
    release.request_stop();
    released.join();
    EXPECT_FALSE(program.IsWaitingForInput());
}

// The shell is told of writes, once until it takes them, and of a wait's beginning and end,
// whatever ends it: after each, what it learns is already true.
TEST(ProgramTerminal, TellsOfWritesAndWaits) {
    CScriptedTerminal terminal;
    std::vector<std::string> told;
    CProgramTerminal* seen = nullptr;
    CProgramTerminal program(
        terminal, [&] { told.push_back(seen->IsWaitingForInput() ? "waiting" : "not waiting"); });
    seen = &program;
    program.AppendOutput("a");
    program.NewOutputLine(); // not told again until the shell took the first
    EXPECT_EQ(told, std::vector<std::string>{"not waiting"});
    EXPECT_TRUE(program.TakeWrote());
    program.AppendOutput("b");
    EXPECT_EQ(told, (std::vector<std::string>{"not waiting", "not waiting"}));
    told.clear();
    std::jthread typed([&] { program.WaitForInputLine({}); });
    terminal.AwaitWaits(1);
    terminal.Type("x");
    typed.join();
    std::stop_source release;
    std::jthread released([&] { program.WaitForInputLine(release.get_token()); });
    terminal.AwaitWaits(2);
    release.request_stop();
    released.join();
    EXPECT_EQ(told, (std::vector<std::string>{"waiting", "not waiting", "waiting", "not waiting"}));
}

} // namespace
