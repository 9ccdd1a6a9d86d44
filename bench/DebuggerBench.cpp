// The debugger's costs on the machine: a run that records the values beside the lines against the
// run loop and the native code, and a step back in a program that has run 10^8 commands (goal:
// 0.2 s), with the memory the checkpoints and the journal take (bounded by 64 MiB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "compiler/CompileText.h"
#include "support/CScriptedTerminal.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {
using Engine = CVirtualMachine::Engine;

// 13 commands a pass, as machine_bench's summing loop, written as a student writes it.
std::string SummingProgram(int64_t passes, const char* before = "") {
    return cp1251::FromUtf8(std::string("программа\n"
                                        "ф32 s := 0, i, м;\n") +
                            before + "для i от 1 до " + std::to_string(passes) +
                            " цикл\n"
                            "    s := s + i\n"
                            "повторить;\n"
                            "печать(s)\n"
                            "конец");
}

void Install(CVirtualMachine& machine, const std::string& text) {
    CCompileOutcome outcome = CompileText(text);
    machine.InstallCode(std::move(outcome.commands), std::move(outcome.debugInfo));
}

void Settle(CVirtualMachine& machine) {
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(std::chrono::milliseconds(100));
    while (!machine.IsAtRest())
        std::this_thread::yield();
}

// A whole run: 0 the native code, 1 the run loop, 2 the run loop recording the values beside the
// lines (what a run with "Значения на полях" on does).
void MarginRun(benchmark::State& state) {
    constexpr int64_t kPasses = 10'000'000;
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.SetEngine(state.range(0) == 0 ? Engine::Native : Engine::Loop);
    machine.KeepHistory(true);
    machine.RecordValues(state.range(0) == 2);
    Install(machine, SummingProgram(kPasses));
    for (auto _ : state) {
        machine.Start(StepMode::Run, -1);
        Settle(machine);
    }
    // The native code counts no commands: the run loop's count of the same run.
    CVirtualMachine counter(terminal);
    counter.SetEngine(Engine::Loop);
    counter.KeepHistory(true);
    Install(counter, SummingProgram(kPasses));
    counter.Start(StepMode::Run, -1);
    Settle(counter);
    state.counters["ns/command"] =
        benchmark::Counter(double(state.iterations()) * double(counter.GetPosition()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MarginRun)
    ->ArgName("engine")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Stepping back at a breakpoint after 10^8 commands. Arguments: what goes back (0 one command,
// which replays from the last checkpoint taken while the loop ran; 1 the step that ran the whole
// loop, back to the start), and the array the program holds (0 none; 1 one too large for a
// checkpoint, so that the replay starts at the run's start; 2 one of 700 000 elements, whose
// checkpoints fill the budget).
void StepBackAfter100MillionCommands(benchmark::State& state) {
    constexpr int64_t kPasses = 100'000'000 / 13;
    const bool oneCommand = state.range(0) == 0;
    const int64_t large = state.range(1);
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.SetEngine(Engine::Loop);
    machine.KeepHistory(true);
    const char* const arrays[] = {"", "м := лок [3000000] ф32;\n", "м := лок [700000] ф32;\n"};
    Install(machine, SummingProgram(kPasses, arrays[large]));
    machine.SetBreakpoints({large != 0 ? 7 : 6}); // печать
    uint64_t position = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        machine.Stop();
        machine.Start(StepMode::Run, -1);
        Settle(machine);
        position = machine.GetPosition();
        state.ResumeTiming();
        if (!(oneCommand ? machine.StepBackCommand() : machine.StepBack()))
            state.SkipWithError("no step back");
        Settle(machine);
        state.PauseTiming();
        {
            CVirtualMachine::CViewLock lock(machine);
            bytes = machine.GetHistory().Bytes() + machine.GetJournal().Bytes();
        }
        state.ResumeTiming();
    }
    state.counters["commands run"] = double(position);
    state.counters["history MiB"] = double(bytes) / double(1 << 20);
}
BENCHMARK(StepBackAfter100MillionCommands)
    ->ArgNames({"step", "large"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A step over a call that runs 10^8 commands, and the step back over it: to the checkpoint of the
// pause before.
void StepBackOverALongCall(benchmark::State& state) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.SetEngine(Engine::Loop);
    machine.KeepHistory(true);
    Install(machine, cp1251::FromUtf8("программа\n"
                                      "ф32 s := 0, i;\n"
                                      "процедура f = проц (ф32 n)\n"
                                      "начало\n"
                                      "    для i от 1 до n цикл s := s + i повторить\n"
                                      "конец;\n"
                                      "f(" +
                                      std::to_string(100'000'000 / 13) +
                                      ");\n"
                                      "печать(s)\n"
                                      "конец"));
    machine.SetBreakpoints({7});
    for (auto _ : state) {
        state.PauseTiming();
        machine.Stop();
        machine.Start(StepMode::Run, -1); // to the call
        Settle(machine);
        machine.Start(StepMode::StepOver, -1);
        Settle(machine);
        state.ResumeTiming();
        if (!machine.StepBack())
            state.SkipWithError("no step back");
        Settle(machine);
    }
}
BENCHMARK(StepBackOverALongCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
