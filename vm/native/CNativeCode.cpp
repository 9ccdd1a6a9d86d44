#include "CNativeCode.h"

#include "CCommandTemplates.h"
#include "CNativeStubs.h"
#include "CRunEmitter.h"
#include "CStraightRuns.h"
#include "CX64Emitter.h"
#include "vm/CSystemFunction.h"

namespace {

// Whether the system function pushes a real: the guess of the real cells goes by it.
bool PushesReal(const CValue& function) {
    const CSystemFunction* f = function.SystemFunction();
    return f != nullptr && f->realResult;
}

} // namespace

bool CNativeCode::Available() {
#if defined(__x86_64__) && defined(__linux__)
    return true;
#else
    return false;
#endif
}

CNativeCode::Exit CNativeCode::Run(CNativeContext& context, int32_t pc) const {
    return static_cast<Exit>(entry(&context, addresses[static_cast<size_t>(pc)]));
}

bool CNativeCode::Compile(const CVMCommand* code, int32_t count, ptrdiff_t stateOffset,
                          ptrdiff_t readersOffset) {
    memory.Unmap();
    entry = nullptr;
    if (!Available())
        return false;
    addresses.assign(static_cast<size_t>(count), nullptr);

    CX64Emitter e;
    native::CNativeStubs stubs(e, count, static_cast<int32_t>(stateOffset),
                               static_cast<int32_t>(readersOffset), addresses.data());
    const native::CStraightRuns runs(code, count);
    const native::CCellKinds kinds(code, count, &PushesReal);
    // Every command's own code, in order; one that starts a run jumps to the run first.
    native::CCommandTemplates templates(e, stubs, code, count);
    // Where a jump to a command goes; the one after the last is the way out past the end.
    std::vector<size_t> entries(static_cast<size_t>(count) + 1);
    std::vector<native::CRunEntry> runEntries;
    for (int32_t i = 0; i < count; ++i) {
        entries[static_cast<size_t>(i)] = e.Size();
        if (runs.Starts(i))
            runEntries.push_back({e.Jmp(), i});
        templates.Emit(i);
    }
    entries[static_cast<size_t>(count)] = e.Size();
    stubs.EmitFellOff();
    native::EmitRuns(e, stubs, code, runs, kinds, runEntries, entries);
    stubs.EmitOutOfLine();
    stubs.Resolve(entries);

    if (!memory.Map(e.Bytes()))
        return false;
    for (int32_t i = 0; i < count; ++i)
        addresses[static_cast<size_t>(i)] = memory.Data() + entries[static_cast<size_t>(i)];
    entry = reinterpret_cast<Entry>(const_cast<uint8_t*>(memory.Data()));
    return true;
}
