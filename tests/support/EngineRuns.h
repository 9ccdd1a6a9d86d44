// One program on the machine's three engines: one step after another, the worker's run loop and
// its native code. Each machine gets its own copy of the program (arrays in the code are then its
// own) and its own terminal.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Assembly.h"
#include "support/CMachineOutcome.h"
#include "support/CRecordingTerminal.h"

namespace engines {

inline constexpr const char* kNames[] = {"steps", "loop", "native"};
using COutcomes = std::array<CMachineOutcome, 3>;

// A machine of one engine with its terminal, kept for the next program unless the last one left
// it with references that do not add up (a leak stays in its heap).
struct CEngine {
    explicit CEngine(CVirtualMachine::Engine engine) { machine.SetEngine(engine); }
    CRecordingTerminal terminal;
    CVirtualMachine machine{terminal};
};

// The outcomes in the order of kNames; none when the steps do not reach the end within `budget`
// steps (an endless program: nothing to compare). Each machine's arrays may take `cap` bytes.
inline std::optional<COutcomes> Run(const std::function<std::vector<CVMCommand>()>& make,
                                    long budget = 100'000, std::deque<std::string> input = {},
                                    int64_t cap = CVMArrayHeap::kDefaultCap) {
    using Engine = CVirtualMachine::Engine;
    static std::unique_ptr<CEngine> kept[3];
    COutcomes o;
    for (size_t i = 0; i < 3; ++i) {
        const Engine engine = i == 0 ? Engine::Step : i == 1 ? Engine::Loop : Engine::Native;
        if (!kept[i])
            kept[i] = std::make_unique<CEngine>(engine);
        CVirtualMachine& machine = kept[i]->machine;
        kept[i]->terminal.Take(input);
        machine.Arrays().SetCap(cap);
        machine.InstallCode(make());
        std::string error;
        if (engine == Engine::Step) {
            machine.Reset();
            error = assembly::RunDirect(machine, budget);
            if (error == "step limit")
                return std::nullopt;
        } else {
            error = assembly::RunOnWorker(machine);
        }
        CVirtualMachine::CViewLock lock(machine); // the worker has seen to the run's end
        machine.Arrays().CollectCycles();         // as the worker did, for the single steps too
        o[i] = OutcomeOf(machine, error, kept[i]->terminal.Take());
        if (!o[i].audit.empty())
            kept[i].reset();
    }
    return o;
}

} // namespace engines
