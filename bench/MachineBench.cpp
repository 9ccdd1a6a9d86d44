// The machine's speed on the summing loop that the compiler makes of
//   для i от 1 до N цикл s := s + i повторить
// (commands 7 to 19 are the loop), stepped directly and run on the worker thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <climits>
#include <thread>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

using namespace assembly;

namespace {

// One Step() call per command, on the benchmark's thread.
void StepLoop(benchmark::State& state) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode(SummingLoop(INT_MAX));
    for (auto _ : state)
        machine.Step();
    state.counters["ns/command"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepLoop);

// A whole run on the worker thread, holding the views' lock, as the IDE and kavro-run run it.
void WorkerRun(benchmark::State& state) {
    const int32_t limit = static_cast<int32_t>(state.range(0));
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode(SummingLoop(limit));
    for (auto _ : state) {
        machine.Start(StepMode::Run, -1);
        while (machine.GetState() == VMState::Running)
            machine.WaitWhileRunning(std::chrono::milliseconds(100));
    }
    const double commands = 7.0 + 13.0 * limit;
    state.counters["ns/command"] =
        benchmark::Counter(double(state.iterations()) * commands,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WorkerRun)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The debugger's cost: a run with no breakpoint keeps the native code; a run with one goes through
// the run loop, which checks only where control may enter the breakpoint's line. Arguments: the
// engine (0 native, 1 the run loop) and the breakpoint's line (0 none; 4 after the loop, where the
// run stops once and is resumed; 99 a line without commands).
void WorkerRunWithBreakpoint(benchmark::State& state) {
    const int32_t limit = 10'000'000;
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.SetEngine(state.range(0) == 0 ? CVirtualMachine::Engine::Native
                                          : CVirtualMachine::Engine::Loop);
    machine.InstallCode(SummingLoop(limit));
    if (state.range(1) != 0)
        machine.SetBreakpoints({static_cast<int32_t>(state.range(1))});
    for (auto _ : state) {
        machine.Start(StepMode::Run, -1);
        for (;;) {
            while (machine.GetState() == VMState::Running)
                machine.WaitWhileRunning(std::chrono::milliseconds(100));
            if (machine.GetState() != VMState::Paused)
                break;
            machine.Start(StepMode::Run, -1);
        }
    }
    const double commands = 7.0 + 13.0 * limit;
    state.counters["ns/command"] =
        benchmark::Counter(double(state.iterations()) * commands,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WorkerRunWithBreakpoint)
    ->ArgNames({"loop", "breakpoint"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Args({0, 99})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same run while a view reads the machine every millisecond under the views' lock.
void WorkerRunWithReader(benchmark::State& state) {
    const int32_t limit = static_cast<int32_t>(state.range(0));
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode(SummingLoop(limit));
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            {
                CVirtualMachine::CViewLock lock(machine);
                benchmark::DoNotOptimize(machine.GetStack().GetCount());
                benchmark::DoNotOptimize(machine.GetPc());
            }
            reads.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        machine.Start(StepMode::Run, -1);
        while (machine.GetState() == VMState::Running)
            machine.WaitWhileRunning(std::chrono::milliseconds(100));
    }
    done.store(true);
    reader.join();
    const double commands = 7.0 + 13.0 * limit;
    state.counters["ns/command"] =
        benchmark::Counter(double(state.iterations()) * commands,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reads"] = double(reads.load());
}
BENCHMARK(WorkerRunWithReader)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
