// What the machine keeps of a run for the debugger: the journal of what the program read and
// drew, the values its lines stored, the places it paused at and the checkpoints a step back
// replays from. Nothing here needs the worker thread: a driver that runs the machine in slices
// takes the same checkpoints and replays the same way.
#include <algorithm>
#include <climits>

#include "CVirtualMachine.h"
#include "Interpreter.h"

void CVirtualMachine::COutput::AppendOutput(std::string_view text) {
    if (machine.journal.Prints(text.size()))
        machine.terminal.AppendOutput(text);
}

void CVirtualMachine::COutput::NewOutputLine() {
    if (machine.journal.Prints(1))
        machine.terminal.NewOutputLine();
}

std::string CVirtualMachine::COutput::WaitForInputLine(CInputRelease release) {
    return machine.terminal.WaitForInputLine(std::move(release));
}

bool CVirtualMachine::COutput::InputReady() const {
    return machine.terminal.InputReady();
}

double CVirtualMachine::RandomNumber(double (*draw)()) {
    if (const std::optional<double> replayed = journal.ReplayedRandom())
        return *replayed;
    const double x = draw();
    journal.NoteRandom(x);
    return x;
}

void CVirtualMachine::RecordValues(bool on) {
    CViewLock guard(*this); // the run loop takes it up as it comes back for the lock
    recordValues = on;
}

void CVirtualMachine::BeginHistoryLocked() {
    position = 0;
    replayTarget = 0;
    workSinceCheckpoint = 0;
    restPending = false;
    journal.Begin(keepHistory);
    record.Clear();
    history.Clear();
    historyOpen = keepHistory;
    if (!keepHistory)
        return;
    history.NotePause(0); // before everything: where a step back from the first pause goes
    TakeCheckpointLocked();
}

void CVirtualMachine::NoteRestLocked() {
    if (!historyOpen || GetState() != VMState::Paused)
        return;
    history.NotePause(position);
    if (history.PauseWantsCheckpoint(position, workSinceCheckpoint))
        TakeCheckpointLocked();
}

void CVirtualMachine::TakeCheckpointLocked() {
    const int32_t count = stack.GetCount();
    std::optional<CCheckpoint> checkpoint =
        CCheckpoint::Take({&memory.At(0), size_t(kCells)}, {&stack.At(0), size_t(count)}, GetCode(),
                          CMachineHistory::kLargestCheckpoint);
    workSinceCheckpoint = 0;
    if (!checkpoint) {
        history.Missed(position); // too large: the replay starts further back
        return;
    }
    checkpoint->position = position;
    checkpoint->pc = pc;
    checkpoint->frame = stack.GetFrame();
    checkpoint->count = count;
    checkpoint->landingUnchecked = landingUnchecked;
    checkpoint->current = current;
    checkpoint->cursor = journal.GetCursor();
    checkpoint->record = record.Save();
    history.Add(std::move(*checkpoint), journal);
}

bool CVirtualMachine::RunNativeUncounted() {
    const uint64_t from = position;
    if (!RunNative())
        return false;
    if (historyOpen)
        history.NoteGap(from);
    position = from + 1;
    return true;
}

uint64_t CVirtualMachine::CountLimit() const noexcept {
    uint64_t limit = historyOpen.load(std::memory_order_relaxed) ? history.NextDue() : UINT64_MAX;
    if (GetStepMode() == StepMode::Replay)
        limit = std::min(limit, replayTarget - ReplayMargin());
    return limit;
}

bool CVirtualMachine::CanStepBack() const {
    const VMState s = GetState();
    if ((s != VMState::Paused && s != VMState::Stopped) || !historyOpen)
        return false;
    // Under the lock no slice runs: one that paused the machine has ended.
    CViewLock guard(*this);
    if (restPending) // the pause it stands at goes on top: a step back goes to the one before
        return s == VMState::Paused && !history.Pauses().empty() &&
               history.From(history.Pauses().back()) != nullptr;
    return workerIdle && history.StepBackTarget(s == VMState::Paused).has_value();
}

bool CVirtualMachine::StepBack() {
    CViewLock guard(*this);
    NotePendingRestLocked();
    const VMState s = GetState();
    if ((s != VMState::Paused && s != VMState::Stopped) || !historyOpen || !workerIdle)
        return false;
    const std::optional<uint64_t> target = history.StepBackTarget(s == VMState::Paused);
    return target && GoBackLocked(*target);
}

bool CVirtualMachine::StepBackCommand() {
    CViewLock guard(*this);
    NotePendingRestLocked();
    const VMState s = GetState();
    if ((s != VMState::Paused && s != VMState::Stopped) || !historyOpen || !workerIdle ||
        position == 0)
        return false;
    return GoBackLocked(position - 1);
}

bool CVirtualMachine::GoBackLocked(uint64_t target) {
    const CCheckpoint* from = history.From(target);
    if (from == nullptr)
        return false;
    try {
        from->PutBack({&memory.At(0), size_t(kCells)}, {&stack.At(0), size_t(kCells)}, GetCode(),
                      arrays);
    } catch (const ERunTime& error) {
        // The arrays no longer fit: the run cannot go on from here.
        lastError = error;
        historyOpen = false;
        SetState(VMState::Error);
        return true;
    }
    CRegisters r(*this);
    r.top = r.stack + from->count;
    r.frame = from->frame;
    r.pc = from->pc;
    r.Save();
    current = from->current;
    position = from->position;
    landingUnchecked = from->landingUnchecked;
    leftTargetLine = false;
    journal.SetCursor(from->cursor);
    record.Restore(from->record);
    history.WentBackTo(target);
    runToEnd = true; // the run goes on from here, and its end is seen to again
    if (position == target) {
        SetState(VMState::Paused);
        return true;
    }
    replayTarget = target;
    stepMode.store(static_cast<int32_t>(StepMode::Replay));
    SetState(VMState::Running);
    return true;
}
