#include "CVirtualMachine.h"

#include <cstdlib>
#include <new>

#include "CMachineDriver.h"
#include "ESituation.h"
#include "Interpreter.h"
#include "Recording.h"
#include "text/Cp1251.h"

namespace {

struct CEngineName {
    const char* name;
    CVirtualMachine::Engine engine;
};
constexpr CEngineName kEngineNames[] = {{"native", CVirtualMachine::Engine::Native},
                                        {"loop", CVirtualMachine::Engine::Loop},
                                        {"step", CVirtualMachine::Engine::Step}};

std::string EngineVariable() {
    const char* value = std::getenv("KAVRO_ENGINE");
    return value != nullptr ? value : "";
}

} // namespace

std::optional<CVirtualMachine::Engine> CVirtualMachine::EngineFromEnvironment() {
    const std::string name = EngineVariable();
    if (name.empty())
        return Engine::Native;
    for (const CEngineName& known : kEngineNames)
        if (name == known.name)
            return known.engine;
    return std::nullopt;
}

std::string CVirtualMachine::EngineProblem() {
    if (EngineFromEnvironment())
        return "";
    std::string names;
    for (const CEngineName& known : kEngineNames)
        names += (names.empty() ? "" : ", ") + std::string(known.name);
    return "Неизвестное значение KAVRO_ENGINE \""_cp + cp1251::FromUtf8(EngineVariable()) +
           "\": допустимы "_cp + names;
}

CVirtualMachine::Engine CVirtualMachine::DefaultEngine() {
    return EngineFromEnvironment().value_or(Engine::Native);
}

CVirtualMachine::CVirtualMachine(CTerminalInterface& terminal, CCallerDriven,
                                 std::function<void()> onChange)
    : onChange(std::move(onChange)), terminal(terminal) {}

CVirtualMachine::~CVirtualMachine() {
    ReleaseInput();
    SetState(VMState::Shutdown);
    if (driver)
        driver->Finish(); // the worker sees the shutdown and ends
    driver.reset();
}

void CVirtualMachine::ReleaseInput() {
    if (driver)
        driver->ReleaseInput();
}

CVirtualMachine::CViewLock::CViewLock(const CVirtualMachine& machine) : machine(machine) {
    machine.readersWaiting.fetch_add(1, std::memory_order_relaxed);
    machine.lock.lock();
    machine.readersWaiting.fetch_sub(1, std::memory_order_relaxed);
}

CVirtualMachine::CViewLock::~CViewLock() {
    machine.lock.unlock();
}

void CVirtualMachine::SetState(VMState s) {
    if (s != VMState::Running)
        rests.fetch_add(1);
    state.store(static_cast<int32_t>(s));
    Announce();
}

void CVirtualMachine::Announce() {
    changed.store(true);
    event.Signal();
    {
        std::lock_guard guard(changeMutex); // orders the change before a waiter's check
    }
    changeCondition.notify_all();
    if (onChange)
        onChange();
}

void CVirtualMachine::SetStateFromStep(VMState s) {
    int32_t now = state.load();
    for (;;) {
        const auto current = static_cast<VMState>(now);
        if (current != VMState::Running && current != VMState::Paused)
            return; // a stop (or shutdown) from the user wins
        if (s == VMState::Paused && current != VMState::Running)
            return;
        if (state.compare_exchange_weak(now, static_cast<int32_t>(s)))
            break;
    }
    rests.fetch_add(1); // a step decides only rests
    Announce();
}

void CVirtualMachine::Reset() {
    CViewLock guard(*this);
    ResetLocked();
}

void CVirtualMachine::ResetLocked() {
    if (GetState() != VMState::Stopped)
        ThrowRunTime(msg::kMustBeStopped);
    memory.Reset();
    stack.Reset();
    arrays.CollectCycles(); // what the last run left in cycles goes now
    arrays.GiveBackMemory();
    pc = 0;
    ++epoch;
    if (driver)
        driver->RenewInputRelease();
    BeginHistoryLocked();
}

void CVirtualMachine::Start(StepMode mode, int32_t line) {
    CViewLock guard(*this);
    // Holding the lock, the worker is between two steps (or waits for input): only this thread
    // changes the state now, apart from Pause and Stop, which this thread calls too.
    landingUnchecked = false;
    leftTargetLine = false;
    switch (GetState()) {
    case VMState::Stopped: {
        targetLine = line;
        targetDepth = 0;
        stepMode.store(static_cast<int32_t>(mode));
        ResetLocked();
        runToEnd = true;
        // The step modes stand before the first command without executing anything; a run stands
        // there when its first line is one it stops at.
        const bool running = mode == StepMode::Run || mode == StepMode::RunToLine;
        const bool entersStop =
            IsBreakpoint(LineAt(0)) || (mode == StepMode::RunToLine && LineAt(0) == line);
        SetState(running && !entersStop ? VMState::Running : VMState::Paused);
        return;
    }
    case VMState::Paused:
        NotePendingRestLocked();
        targetLine = mode == StepMode::StepInto || mode == StepMode::StepOver ? LineAt(pc) : line;
        if (mode == StepMode::StepOver || mode == StepMode::StepOut)
            targetDepth = CallDepth();
        stepMode.store(static_cast<int32_t>(mode));
        SetState(VMState::Running);
        return;
    default: ThrowRunTime(msg::kMustBeStoppedOrPaused);
    }
}

void CVirtualMachine::Pause() {
    int32_t expected = static_cast<int32_t>(VMState::Running);
    if (!state.compare_exchange_strong(expected, static_cast<int32_t>(VMState::Paused)))
        ThrowRunTime(msg::kMustBeRunning);
    rests.fetch_add(1);
    Announce();
}

void CVirtualMachine::Stop() {
    ReleaseInput();
    // The user ends the run: there is nothing to step back into. A run that ended by itself
    // keeps its history until the next one begins.
    if (const VMState s = GetState(); s == VMState::Running || s == VMState::Paused)
        historyOpen = false;
    SetState(VMState::Stopped);
}

bool CVirtualMachine::Poll() {
    const bool wasChanged = changed.exchange(false);
    if (GetState() == VMState::Error) {
        SetState(VMState::Stopped);
        throw lastError;
    }
    return wasChanged;
}

void CVirtualMachine::InstallCode(std::vector<CVMCommand> commands, CDebugInfo debug) {
    // Stopped first, so that the worker leaves off at the end of its step and cannot go on into
    // the new code with the old pc.
    Stop();
    auto fresh = std::make_unique<CVMCommand[]>(commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        fresh[i] = std::move(commands[i]);
    std::unique_ptr<CVMCommand[]> old;
    {
        CViewLock guard(*this);
        old = std::move(code);
        code = std::move(fresh);
        codeCount = static_cast<int32_t>(commands.size());
        debugInfo = std::move(debug);
        pc = 0;
        record.Prepare(GetCode(), debugInfo);
        history.Clear();
        historyOpen = false;
        position = 0;
        ++codeVersion;
        ++epoch; // a step waiting for input ends without touching the new run
    }
}

void CVirtualMachine::WaitWhileRunning(std::chrono::milliseconds timeout) {
    std::unique_lock guard(changeMutex);
    changeCondition.wait_for(guard, timeout, [this] { return GetState() != VMState::Running; });
}

void CVirtualMachine::Step() {
    if (!InBounds(pc, codeCount))
        ThrowRunTime(msg::kOutsideProgram);
    const int32_t at = pc;
    current = code[pc];
    ++pc;
    ++position;
    CValueEvent* event =
        recordValues.load(std::memory_order_relaxed) ? record.EventOf(at) : nullptr;
    CRegisters r(*this);
    try {
        std::optional<recording::CElementStore> element;
        if (event != nullptr) {
            if (event->kind == CValueEvent::Kind::StoreElement)
                element.emplace(r);
            else if (event->kind != CValueEvent::Kind::Store)
                recording::Before(r, record, *event);
        }
        const bool more = semantics::Execute(r, current); // what CVMCommand::Execute does
        if (element)
            element->Stored(record, *event);
        else if (event != nullptr && event->kind == CValueEvent::Kind::Store)
            recording::AfterStore(r, record, *event, current.operand);
        r.Save();
        if (!more) {
            SetStateFromStep(VMState::Stopped);
            return;
        }
    } catch (const ENoInputYet&) {
        r.SaveAfterError();
        --pc; // the input function changed nothing: its call runs again
        --position;
        throw;
    } catch (const ESituation& raised) {
        r.SaveAfterError();
        SearchSituation(raised.situation);
        // A caught situation skips the pause checks of the step modes; a breakpoint at the
        // handler stops all the same, as control entered its line, and a replay at its place.
        if ((BreakpointsStop() && BreaksEntering(current.line, pc)) ||
            (GetStepMode() == StepMode::Replay && position == replayTarget))
            SetStateFromStep(VMState::Paused);
        return;
    } catch (...) {
        r.SaveAfterError();
        throw;
    }
    const bool stops =
        StepModeStops(current) || (BreakpointsStop() && BreaksEntering(FromLine(current, pc), pc));
    if (stops)
        SetStateFromStep(VMState::Paused);
}

#if !KAVRO_NATIVE
bool CVirtualMachine::RunNative() {
    return false;
}
#endif

CVirtualMachine::SliceEnd CVirtualMachine::RunSlice(int64_t budget) {
    std::lock_guard guard(lock);
    slicing = true;
    struct CSliceEnd {
        bool& slicing;
        ~CSliceEnd() { slicing = false; }
    } end{slicing};
    sliceLeft = budget;
    if (GetState() != VMState::Running) {
        NotePendingRestLocked(); // paused between two slices
        return SliceEnd::Rest;
    }
    workerIdle = false;
    const auto began = std::chrono::steady_clock::now();
    const SliceEnd ended = RunSliceLocked(budget);
    workSinceCheckpoint += std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count();
    // At rest: a pause is a place a step back goes to. Still running: a pause may come before
    // the next slice, which notes it, or whatever takes the lock first (a start, a step back).
    restPending = GetState() == VMState::Running;
    if (!restPending)
        NoteRestLocked();
    workerIdle = true;
    return ended;
}

CVirtualMachine::SliceEnd CVirtualMachine::RunSliceLocked(int64_t budget) {
    try {
        while (state.load(std::memory_order_relaxed) == static_cast<int32_t>(VMState::Running)) {
            const StepMode mode = GetStepMode();
            if (readersWaiting.load(std::memory_order_relaxed) != 0)
                return SliceEnd::Readers;
            if (sliceLeft <= 0)
                return SliceEnd::Budget;
            if (historyOpen.load(std::memory_order_relaxed) && history.CheckpointDue(position))
                TakeCheckpointLocked();
            else if (mode == StepMode::Replay && position + ReplayMargin() >= replayTarget) {
                Step(); // the last stretch of a replay, up to its place
                --sliceLeft;
            } else if ((mode == StepMode::Run || mode == StepMode::RunToLine ||
                        mode == StepMode::Replay) &&
                       engine != Engine::Step) {
                // The native code knows no breakpoints, no budget and records nothing: the run
                // loop does.
                if (engine == Engine::Loop || mode != StepMode::Run || !breakpoints.empty() ||
                    budget != kUnbounded || recordValues.load(std::memory_order_relaxed) ||
                    !RunNativeUncounted()) {
                    if (budget == kUnbounded)
                        RunFast<false>();
                    else
                        RunFast<true>();
                }
            } else {
                Step();
                --sliceLeft;
            }
        }
    } catch (const ERunTime& error) {
        lastError = ERunTime(error.message, error.detail);
        SetStateFromStep(VMState::Error);
    } catch (const ECancelledStep&) {
    } catch (const ENoInputYet&) {
        return SliceEnd::Input;
    } catch (const std::bad_alloc&) {
        lastError = ERunTime(msg::kNotEnoughMemory);
        SetStateFromStep(VMState::Error);
    }
    EndRunLocked();
    return SliceEnd::Rest;
}

void CVirtualMachine::EndRun() {
    std::lock_guard guard(lock);
    EndRunLocked();
}

void CVirtualMachine::EndRunLocked() {
    const VMState s = GetState();
    if (!runToEnd || s == VMState::Running || s == VMState::Paused)
        return;
    runToEnd = false;
    arrays.CollectCycles(); // the cycles the run left go with it, not at the next one
    arrays.GiveBackMemory();
}

std::string CVirtualMachine::WaitForInputLine() {
    // A replay reads what the run read here before, without waiting.
    if (std::optional<std::string> replayed = journal.ReplayedInput())
        return std::move(*replayed);
    if (!terminal.InputReady())
        throw ENoInputYet{};
    const uint64_t startEpoch = epoch;
    const CInputRelease release = driver ? driver->InputRelease() : CInputRelease{};
    // Views and the user's commands need the lock while the program waits for its user.
    const bool holdsLock = slicing;
    if (holdsLock)
        lock.unlock();
    std::string line;
    const auto waitBegan = std::chrono::steady_clock::now();
    try {
        line = terminal.WaitForInputLine(release);
    } catch (...) {
        if (holdsLock)
            lock.lock();
        throw;
    }
    if (holdsLock)
        lock.lock();
    // The user's time is no work of the machine's.
    workSinceCheckpoint -= std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now() - waitBegan)
                               .count();
    if (epoch != startEpoch)
        throw ECancelledStep{};
    journal.NoteInput(line);
    return line;
}
