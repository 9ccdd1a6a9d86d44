// The values beside the lines, on the three engines alike: each line that executed shows what its
// assignment stored last, its condition's answer or its function's result, with the times it ran;
// at a pause what ran so far; after a step back what ran until then. And the value of a name under
// the pointer in the frame chosen.
#include <gtest/gtest.h>

#include <chrono>

#include "compiler/CompileText.h"
#include "document/CLineValues.h"
#include "support/CRecordingTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

using namespace std::chrono_literals;

namespace {
using Engine = CVirtualMachine::Engine;

const char* const kProgram = "программа\n"                                    // 1
                             "ф32 s := 0, i, м, x;\n"                         // 2
                             "процедура куб = функция (ф32 n) (n * n * n);\n" // 3
                             "процедура p = проц (ф32 k)\n"                   // 4
                             "начало x := k конец;\n"                         // 5
                             "м := лок [5] ф32;\n"                            // 6
                             "для i от 1 до 4 цикл\n"                         // 7
                             "    s := s + i;\n"                              // 8
                             "    м[i] := куб(i)\n"                           // 9
                             "повторить;\n"                                   // 10
                             "если s > 50 то\n"                               // 11
                             "    s := 0\n"                                   // 12
                             "инес s > 5 то\n"                                // 13
                             "    p(s)\n"                                     // 14
                             "все;\n"                                         // 15
                             "печать(s)\n"                                    // 16
                             "конец";                                         // 17

// "line: text ×count" for each line, in UTF-8.
std::string Render(const CLineValues& values) {
    std::string text;
    for (const auto& [line, value] : values.Lines()) {
        text += std::to_string(line) + ": " + cp1251::ToUtf8(value.text);
        if (value.count > 1)
            text += " x" + std::to_string(value.count);
        text += "\n";
    }
    return text;
}

class LineValues : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        CCompileOutcome outcome = CompileText(cp1251::FromUtf8(kProgram));
        ASSERT_TRUE(outcome.Succeeded());
        machine.SetEngine(GetParam());
        machine.KeepHistory(true);
        machine.RecordValues(true);
        machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    }
    VMState Go(StepMode mode) {
        machine.Start(mode, -1);
        while (machine.GetState() == VMState::Running)
            machine.WaitWhileRunning(100ms);
        while (!machine.IsAtRest())
            std::this_thread::sleep_for(100us);
        return machine.GetState();
    }
    std::string Values() {
        CVirtualMachine::CViewLock lock(machine);
        CLineValues values;
        values.Capture(machine);
        return Render(values);
    }
    std::string Describe(const char* name, int frame = -1) {
        CVirtualMachine::CViewLock lock(machine);
        const auto text = DescribeName(machine, frame, cp1251::FromUtf8(name));
        return text ? cp1251::ToUtf8(*text) : "(none)";
    }

    CRecordingTerminal terminal;
    CVirtualMachine machine{terminal};
};
} // namespace

TEST_P(LineValues, AfterARunEveryLineThatRanShowsItsLastValue) {
    ASSERT_EQ(Go(StepMode::Run), VMState::Stopped);
    EXPECT_EQ(Values(), "2: x = пусто32\n"
                        "3: куб = 64 x4\n"
                        "5: x = 10\n"
                        "6: м = [5]\n"
                        "7: i = 5 x5\n"
                        "8: s = 10 x4\n"
                        "9: м[4] = 64 x4\n"
                        "11: нет\n"
                        "13: да\n");
    EXPECT_EQ(terminal.Take(), "10 ");
}

TEST_P(LineValues, APauseShowsWhatRanSoFarAndAStepBackWhatRanUntilThen) {
    machine.SetBreakpoints({9});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // the first pass, before its element
    const std::string first = Values();
    EXPECT_EQ(first, "2: x = пусто32\n"
                     "6: м = [5]\n"
                     "7: i = 1\n"
                     "8: s = 1\n");
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // the second
    EXPECT_EQ(Values(), "2: x = пусто32\n"
                        "3: куб = 1\n"
                        "6: м = [5]\n"
                        "7: i = 2 x2\n"
                        "8: s = 3 x2\n"
                        "9: м[1] = 1\n");
    ASSERT_TRUE(machine.StepBack());
    while (!machine.IsAtRest() || machine.GetState() == VMState::Running)
        std::this_thread::sleep_for(100us);
    EXPECT_EQ(Values(), first);
}

TEST_P(LineValues, ANameUnderThePointerShowsItsValueInTheChosenFrame) {
    machine.SetBreakpoints({5});
    ASSERT_EQ(Go(StepMode::Run), VMState::Paused); // in p, called with s = 10
    EXPECT_EQ(Describe("k"), "k = 10");
    EXPECT_EQ(Describe("s"), "s = 10");
    EXPECT_EQ(Describe("м"), "м = [5] пусто32, 1, 8, 27, 64");
    EXPECT_EQ(Describe("k", 0), "(none)"); // the program's own frame has no k
    EXPECT_EQ(Describe("куб"), "(none)");  // a routine, no variable
    EXPECT_EQ(Describe("нет"), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Engines, LineValues,
                         ::testing::Values(Engine::Step, Engine::Loop, Engine::Native),
                         [](const auto& info) {
                             return info.param == Engine::Step   ? "step"
                                    : info.param == Engine::Loop ? "loop"
                                                                 : "native";
                         });
