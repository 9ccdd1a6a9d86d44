// Compile and run: a program that compiles runs for at most a budget of commands, one step at a
// time, with a terminal that hands out a few lines and then reports the end of the input. When it
// ends within the budget, it runs again on a worker thread with the run loop and with the native
// code, which must end it exactly alike: the same output, error, stack, pc, current command and
// memory, and the same arrays alive after a collection, with the same bytes and references, which
// add up to the values that hold them (a leak or an early free on any engine is a difference). Each
// engine runs its own compile, so that arrays of the code are its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/CompileText.h"
#include "support/EngineRuns.h"
#include "vm/CVMArray.h"

namespace {

constexpr long kBudget = 20000;
// A smaller cap on each machine's arrays: a program runs thousands of times a second here.
constexpr int64_t kArrayCap = int64_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CCompileOutcome compiled = CompileText(text);
    if (!compiled.Succeeded())
        return 0;
    // "случ" continues one sequence for the process, so two runs of it cannot agree.
    for (const CVMCommand& c : compiled.commands)
        if (c.operand.GetType() == ValueType::SystemFunction &&
            c.operand.SystemFunction() == &SysRandom)
            return 0;

    const auto outcomes = engines::Run([&] { return CompileText(text).commands; }, kBudget,
                                       {"1", "-7", "", "абв", "2147483648"}, kArrayCap);
    if (!outcomes)
        return 0; // an endless or long program: nothing to compare
    const CMachineOutcome& stepped = (*outcomes)[0];
    for (size_t i = 0; i < outcomes->size(); ++i) {
        const CMachineOutcome& o = (*outcomes)[i];
        if (o == stepped && o.audit.empty())
            continue;
        std::fprintf(stderr, "single steps and the %s differ:\nsteps: %s%s: %s", engines::kNames[i],
                     stepped.Describe().c_str(), engines::kNames[i], o.Describe().c_str());
        std::abort();
    }
    return 0;
}
