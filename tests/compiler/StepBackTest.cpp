// Stepping back on the three engines: after a step, a step back gives exactly the state before
// it (variables, stack, frames, pc, the arrays, where the run stands in its input, its random
// numbers and its output, the values its lines showed), and the step taken again gives exactly
// the state after it; input is not read twice, random numbers are the same, nothing is printed
// twice. Over every program of tests/programs, and over generated programs.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>

#include "RandomPrograms.h"
#include "StepBackSupport.h"
#include "support/Assembly.h"

using namespace stepback;

namespace {

class StepBack : public ::testing::TestWithParam<Engine> {};

const char* const kCounting = "программа\n"            // 1
                              "ф32 s := 0, i;\n"       // 2
                              "для i от 1 до 3 цикл\n" // 3
                              "    s := s + i\n"       // 4
                              "повторить;\n"           // 5
                              "печать(s)\n"            // 6
                              "конец";                 // 7

// Steps forward with `mode` from the start, and after every step goes back and forward again;
// at most `limit` steps, and steps begun within `seconds` (a step back that replays from the start
// a program that makes arrays of millions of elements at every step takes its time).
void StepThrough(CDriven& run, StepMode mode, size_t limit = 400, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    std::string before = run.State();
    for (size_t steps = 0; steps < limit && std::chrono::steady_clock::now() < deadline; ++steps) {
        const VMState s = run.Go(mode);
        const std::string after = run.State();
        if (s != VMState::Paused)
            return;
        ASSERT_TRUE(run.Back()) << "step " << steps;
        ASSERT_EQ(run.State(), before) << "back from step " << steps;
        ASSERT_EQ(run.Go(mode), VMState::Paused);
        ASSERT_EQ(run.State(), after) << "step " << steps << " again";
        ASSERT_TRUE(run.BackOneCommand());
        ASSERT_EQ(run.Go(StepMode::StepCommand), VMState::Paused);
        ASSERT_EQ(run.State(), after) << "one command back and forward at step " << steps;
        before = after;
    }
}

} // namespace

TEST_P(StepBack, EveryStepOverALoopGoesBackAndForwardAlike) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8(kCounting));
    StepThrough(run, StepMode::StepOver);
    EXPECT_EQ(run.machine.GetState(), VMState::Stopped);
    EXPECT_EQ(run.Output(), "6 "); // printed once, though the step that prints ran three times
}

TEST_P(StepBack, TheFirstPauseHasNothingBehindIt) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8(kCounting));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    EXPECT_FALSE(run.machine.CanStepBack());
    EXPECT_FALSE(run.Back());
    EXPECT_FALSE(run.BackOneCommand());
}

// Run to a breakpoint, then back: the state before the run, the program's start.
TEST_P(StepBack, ARunToABreakpointGoesBackToTheStart) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8(kCounting));
    run.machine.SetBreakpoints({6});
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    const std::string start = run.State();
    ASSERT_EQ(run.Go(StepMode::Run), VMState::Paused);
    const std::string atSix = run.State();
    ASSERT_TRUE(run.Back());
    EXPECT_EQ(run.State(), start);
    ASSERT_EQ(run.Go(StepMode::Run), VMState::Paused);
    EXPECT_EQ(run.State(), atSix);
}

namespace {
// A state without the command last executed, which the run loop does not keep when it stops at
// a breakpoint it fell or jumped into (nothing shows it at a pause).
std::string WithoutLastCommand(std::string state) {
    const size_t from = state.find(" current ");
    if (from != std::string::npos)
        state.erase(from, state.find('\n', from) - from);
    return state;
}
} // namespace

// The run loop counts what it executed as the steps do: at every breakpoint, after a caught
// situation too, each engine stands where one command at a time stands; and the steps back from
// the last pause replay past the breakpoints to each pause before it.
TEST_P(StepBack, AtEveryBreakpointTheEnginesAgreeAndTheStepsBackReplayPastThem) {
    const char* const program = "программа\n"                // 1
                                "ф32 s := 0, i, x;\n"        // 2
                                "для i от 1 до 4 цикл\n"     // 3
                                "    до делнаноль начало\n"  // 4
                                "        x := 1 / (i - 2)\n" // 5
                                "    конец;\n"               // 6
                                "    s := s + i\n"           // 7
                                "повторить;\n"               // 8
                                "печать(s)\n"                // 9
                                "конец";                     // 10
    const auto pauses = [&](Engine engine) {
        CDriven run(engine);
        EXPECT_TRUE(run.LoadUtf8(program));
        run.machine.SetBreakpoints({7});
        std::vector<std::string> states;
        while (run.Go(StepMode::Run) == VMState::Paused)
            states.push_back(WithoutLastCommand(run.State()));
        return states;
    };
    const std::vector<std::string> expected = pauses(Engine::Step);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(pauses(GetParam()), expected);

    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8(program));
    run.machine.SetBreakpoints({7});
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(run.Go(StepMode::Run), VMState::Paused);
    for (size_t i = expected.size() - 1; i > 0; --i) {
        ASSERT_TRUE(run.Back());
        EXPECT_EQ(WithoutLastCommand(run.State()), expected[i - 1]) << "back to pause " << i - 1;
    }
}

// A run records what each line stored, answered and returned as the steps record it: into a
// variable, a parameter and an element, the tests of a loop and a conditional, a function's
// result; the run loop with its handlers that record, the steps command by command.
TEST_P(StepBack, ARunRecordsTheValuesTheStepsRecord) {
    const char* const program = "программа\n"                                    // 1
                                "ф32 s := 0, i, м := лок [4] ф32;\n"             // 2
                                "процедура добавить = проц (ф32 n)\n"            // 3
                                "начало\n"                                       // 4
                                "    n := n * n;\n"                              // 5
                                "    s := s + n\n"                               // 6
                                "конец;\n"                                       // 7
                                "процедура квадрат = функция (ф32 x) (x * x);\n" // 8
                                "для i от 1 до 3 цикл\n"                         // 9
                                "    м[i] := квадрат(i);\n"                      // 10
                                "    если м[i] > 3 то добавить(м[i]) все\n"      // 11
                                "повторить;\n"                                   // 12
                                "печать(s)\n"                                    // 13
                                "конец";                                         // 14
    const auto ran = [&](Engine engine) {
        CDriven run(engine);
        EXPECT_TRUE(run.LoadUtf8(program));
        EXPECT_EQ(run.Go(StepMode::Run), VMState::Stopped);
        return run.State();
    };
    const std::string state = ran(GetParam());
    EXPECT_EQ(state, ran(Engine::Step));
    EXPECT_NE(state.find("record "), std::string::npos);
}

// A machine its caller drives, paused between two of its slices: the pause is a place a step
// back goes to, as one a slice came to.
TEST_P(StepBack, APauseBetweenTwoSlicesIsAPlace) {
    CRecordingTerminal terminal;
    CVirtualMachine machine(terminal, CVirtualMachine::CCallerDriven{});
    machine.SetEngine(GetParam());
    machine.KeepHistory(true);
    CCompileOutcome outcome = CompileText(support::Cp("программа\n"
                                                      "ф32 s := 0, i;\n"
                                                      "для i от 1 до 1000 цикл\n"
                                                      "    s := s + i\n"
                                                      "повторить;\n"
                                                      "печать(s)\n"
                                                      "конец"));
    ASSERT_TRUE(outcome.Succeeded());
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    machine.Start(StepMode::StepInto, -1);
    const auto runAndPause = [&] {
        machine.Start(StepMode::Run, -1);
        EXPECT_EQ(machine.RunSlice(50), CVirtualMachine::SliceEnd::Budget);
        machine.Pause();
        return state::Of(machine);
    };
    const std::string first = runAndPause();
    const std::string second = runAndPause();
    ASSERT_NE(first, second);
    EXPECT_TRUE(machine.CanStepBack());
    ASSERT_TRUE(machine.StepBack());
    while (machine.GetState() == VMState::Running)
        machine.RunSlice(CVirtualMachine::kUnbounded);
    EXPECT_TRUE(machine.IsAtRest());
    EXPECT_EQ(state::Of(machine), first);
}

TEST_P(StepBack, InputIsReadOnceAndTheSameLinesComeAgain) {
    CDriven run(GetParam(), {"4", "5"});
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 a, b;\n"
                             "a := ввод();\n"
                             "b := ввод();\n"
                             "печать(a * b)\n"
                             "конец"));
    StepThrough(run, StepMode::StepOver);
    EXPECT_EQ(run.machine.GetState(), VMState::Stopped);
    EXPECT_EQ(run.Output(), "20 "); // the terminal had two lines and gave no third
}

TEST_P(StepBack, RandomNumbersAreTheSameOnTheWayForward) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 x, y;\n"
                             "x := случ();\n"
                             "y := случ();\n"
                             "печать(x + y)\n"
                             "конец"));
    StepThrough(run, StepMode::StepOver);
}

// After the run ended by itself, a step back goes to its last pause; one command back from an
// error stands before the command that failed.
TEST_P(StepBack, AfterAnErrorOneCommandBackStandsBeforeIt) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 м, i;\n"
                             "м := лок [3] ф32;\n"
                             "для i от 0 до 5 цикл\n"
                             "    м[i] := i\n"
                             "повторить\n"
                             "конец"));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    EXPECT_EQ(run.Go(StepMode::Run), VMState::Error);
    ASSERT_THROW(run.machine.Poll(), ERunTime);
    ASSERT_TRUE(run.machine.CanStepBack());
    ASSERT_TRUE(run.BackOneCommand());
    ASSERT_EQ(run.machine.GetState(), VMState::Paused);
    {
        CVirtualMachine::CViewLock lock(run.machine);
        EXPECT_EQ(run.machine.GetCode()[size_t(run.machine.GetPc())].opcode, Opcode::StoreArr);
        EXPECT_EQ(run.machine.GetMemory().At(1).ToString(), "3"); // i, past the last element
    }
    EXPECT_EQ(run.Go(StepMode::StepCommand), VMState::Error);
}

// The user's stop ends the history: the next run begins afresh.
TEST_P(StepBack, AStopLeavesNothingToGoBackTo) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8(kCounting));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    ASSERT_TRUE(run.machine.CanStepBack());
    run.machine.Stop();
    run.Settle();
    EXPECT_FALSE(run.machine.CanStepBack());
    EXPECT_FALSE(run.Back());
}

// A long step back replays from a checkpoint: the program runs for millions of commands in one
// step over its loop, and going back and forward gives the same states.
TEST_P(StepBack, AStepOverMillionsOfCommandsGoesBackExactly) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 s := 0, i, k := 0;\n"
                             "для i от 1 до 3000000 цикл s := s + i остат 7 повторить;\n"
                             "k := s;\n"
                             "для i от 1 до 3000000 цикл s := s - 1 повторить;\n"
                             "печать(s)\n"
                             "конец"));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused); // past the first loop
    const std::string atK = run.State();
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused); // past the second
    const std::string atPrint = run.State();
    ASSERT_TRUE(run.Back());
    ASSERT_TRUE(run.Back());
    EXPECT_EQ(run.State(), atK);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(run.State(), atPrint);
    // One command back from here lies in the middle of the second loop's last pass.
    ASSERT_TRUE(run.BackOneCommand());
    ASSERT_EQ(run.Go(StepMode::StepCommand), VMState::Paused);
    EXPECT_EQ(run.State(), atPrint);
}

// A state too large for a checkpoint: the step back replays from the run's start.
TEST_P(StepBack, BeyondTheCheckpointsTheRunIsReplayedFromItsStart) {
    CDriven run(GetParam(), {"5"});
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 м, i, n;\n"
                             "n := ввод();\n"
                             "м := лок [2000000] ф32;\n"
                             "м[0] := n;\n"
                             "для i от 1 до 3 цикл м[i] := м[i - 1] + n повторить;\n"
                             "печать(м[3])\n"
                             "конец"));
    StepThrough(run, StepMode::StepOver);
    EXPECT_EQ(run.Output(), "20 ");
    CVirtualMachine::CViewLock lock(run.machine);
    EXPECT_LE(run.machine.GetHistory().Bytes(), CMachineHistory::kBudget);
}

// The native code counts no commands: a pause in its run is a place of its own, and the step back
// from the pause goes to the start.
TEST_P(StepBack, APauseOfARunOfNativeCodeIsAPlace) {
    CDriven run(GetParam());
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 i := 0;\n"
                             "цикл\n"
                             "    i := i + 1\n"
                             "повторить\n"
                             "конец"));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    const std::string start = run.State();
    run.machine.Start(StepMode::Run, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run.machine.Pause();
    run.Settle();
    const std::string paused = run.State();
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    const std::string stepped = run.State();
    ASSERT_TRUE(run.Back());
    EXPECT_EQ(run.State(), paused);
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    EXPECT_EQ(run.State(), stepped);
    ASSERT_TRUE(run.Back());
    ASSERT_TRUE(run.Back());
    EXPECT_EQ(run.State(), start);
}

// Paused soon after it began, a run of native code has no checkpoint of its own: what the native
// code ran counts as one command, so no replay from before it reaches the pause, and a step back
// to it is refused, or, where a checkpoint was taken all the same, gives it exactly.
TEST_P(StepBack, NoReplayCrossesWhatTheNativeCodeRan) {
    CDriven run(GetParam());
    run.machine.RecordValues(false); // which would take the run loop
    ASSERT_TRUE(run.LoadUtf8("программа\n"
                             "ф32 i := 0;\n"
                             "цикл\n"
                             "    i := i + 1\n"
                             "повторить\n"
                             "конец"));
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    run.machine.Start(StepMode::Run, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.machine.Pause();
    run.Settle();
    const std::string paused = run.State();
    ASSERT_EQ(run.Go(StepMode::StepOver), VMState::Paused);
    if (run.Back()) {
        EXPECT_EQ(run.State(), paused);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StepBack, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return EngineName(info.param); });

// --- the corpus -------------------------------------------------------------------------------

namespace {

// A program that runs to the arrays' cap makes a GiB of arrays four times over here: a minute
// of the suite, far more under the sanitizers. What a step back does with arrays near the cap is
// the heap's and the checkpoints' own tests' concern.
bool RunsToTheArraysCap(std::filesystem::path program) {
    std::ifstream expected(program.replace_extension(".err"));
    const std::string errors{std::istreambuf_iterator<char>(expected), {}};
    return errors.find("Недостаточно памяти") != std::string::npos;
}

// Programs that make millions of array elements with a step back's history on: seconds here, a
// minute and more each under the sanitizers, which check the same paths on the shorter programs.
bool IsLongUnderTheSanitizers([[maybe_unused]] const std::filesystem::path& program) {
#ifdef KAVRO_CHECK_INVARIANTS
    for (const char* name : {"array_assigned_to_itself.kvr", "arrays_in_cycles_are_freed.kvr"})
        if (program.filename() == name)
            return true;
#endif
    return false;
}

std::vector<std::string> CorpusPrograms() {
    std::vector<std::string> paths;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(KAVRO_SOURCE_DIR "/tests/programs"))
        if (entry.path().extension() == ".kvr" && !RunsToTheArraysCap(entry.path()) &&
            !IsLongUnderTheSanitizers(entry.path()))
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The output of a run without history, on the same engine.
std::string PlainOutput(Engine engine, const CProgramFile& program) {
    CRecordingTerminal terminal;
    terminal.Take(program.input);
    CVirtualMachine machine(terminal);
    machine.SetEngine(engine);
    CCompileOutcome outcome = CompileText(program.text);
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
    assembly::RunOnWorker(machine);
    return terminal.Take();
}

bool DrawsRandomNumbers(const std::string& text) {
    const CCompileOutcome outcome = CompileText(text);
    for (const CVMCommand& c : outcome.commands)
        if (c.operand.GetType() == ValueType::SystemFunction &&
            c.operand.SystemFunction() == &SysRandom)
            return true;
    return false;
}

// One case for each program and engine, so that each takes little time and they run side by side.
class Corpus : public ::testing::TestWithParam<std::tuple<Engine, std::string>> {};

// "loop_errors_array_index_out_of_bounds": the engine and the program's path in tests/programs.
std::string CorpusCaseName(const ::testing::TestParamInfo<Corpus::ParamType>& info) {
    const std::string root = KAVRO_SOURCE_DIR "/tests/programs/";
    std::string name =
        EngineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).substr(root.size());
    name.resize(name.size() - 4); // ".kvr"
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST(CorpusPrograms, AreThere) {
    EXPECT_GT(CorpusPrograms().size(), 50u);
}

TEST_P(Corpus, EveryStepGoesBackExactly) {
    const auto& [engine, path] = GetParam();
    const CProgramFile program = ReadProgram(path);
    CDriven run(engine, program.input);
    if (!run.Load(program.text))
        return; // a compile error's test
    for (const StepMode mode : {StepMode::StepInto, StepMode::StepOver}) {
        run.machine.Stop();
        run.Settle();
        run.terminal.Take(program.input);
        StepThrough(run, mode, 150, 2);
        if (run.machine.GetState() == VMState::Paused)
            run.Go(StepMode::Run); // a long program: the rest in one go
        if (run.machine.GetState() == VMState::Error) {
            EXPECT_THROW(run.machine.Poll(), ERunTime);
        }
        // The output is the run's, each part once.
        if (!DrawsRandomNumbers(program.text)) {
            EXPECT_EQ(run.Output(), PlainOutput(engine, program));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Corpus,
                         ::testing::Combine(::testing::ValuesIn(kEngines),
                                            ::testing::ValuesIn(CorpusPrograms())),
                         CorpusCaseName);

// --- generated programs -----------------------------------------------------------------------

namespace {

class Generated : public ::testing::TestWithParam<Engine> {};

const StepMode kModes[] = {StepMode::StepInto, StepMode::StepOver, StepMode::StepCommand,
                           StepMode::StepOut};

// A walk through one program: steps of random modes and steps back, now and then several in a row.
// Every step back must give the state the trail holds there, and a step taken again from a state
// with a mode taken from it before the state it gave then.
void Walk(CDriven& run, std::mt19937& random, int actions) {
    ASSERT_EQ(run.Go(StepMode::StepInto), VMState::Paused);
    std::vector<std::string> trail{run.State()};
    std::map<std::pair<std::string, int>, std::string> seen; // (state, mode) -> the state after
    for (int n = 0; n < actions; ++n) {
        const bool ended = run.machine.GetState() != VMState::Paused;
        if (ended || (trail.size() > 1 && random() % 3 == 0)) {
            ASSERT_TRUE(run.Back()) << "action " << n;
            if (!ended)
                trail.pop_back();
            ASSERT_EQ(run.State(), trail.back()) << "back at action " << n;
            continue;
        }
        const int mode = static_cast<int>(random() % std::size(kModes));
        const VMState s = run.Go(kModes[mode]);
        if (s == VMState::Error) {
            EXPECT_THROW(run.machine.Poll(), ERunTime);
        }
        const std::string after = run.State();
        const auto [before, fresh] = seen.emplace(std::make_pair(trail.back(), mode), after);
        ASSERT_EQ(after, before->second) << "the same step again at action " << n;
        if (run.machine.GetState() == VMState::Paused)
            trail.push_back(after);
    }
}

} // namespace

TEST_P(Generated, RandomWalksThroughRandomProgramsGoBackExactly) {
    std::mt19937 random(20270104);
    int compiled = 0;
    for (uint32_t seed = 1; compiled < 200; ++seed) {
        const std::string source = programs::CRandomProgram(seed).Write();
        SCOPED_TRACE(source);
        CDriven run(GetParam(), {"3", "-2", "7", "100"});
        if (!run.LoadUtf8(source)) {
            ADD_FAILURE() << "does not compile";
            continue;
        }
        ++compiled;
        Walk(run, random, 120);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Generated, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return EngineName(info.param); });
