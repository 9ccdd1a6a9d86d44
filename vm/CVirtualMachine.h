// The machine: code store, stack and memory, the current command and the run state. It executes
// in slices (RunSlice) when something drives it: a worker thread of its own (CMachineThread, on
// the desktop, in kavro-run and in the checks) or its caller between two events (the browser
// page), so that the machine itself needs no thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "CAutoResetEvent.h"
#include "CDebugInfo.h"
#include "CMachineHistory.h"
#include "CRunJournal.h"
#include "CTerminalInterface.h"
#include "CVMArrayHeap.h"
#include "CVMCommand.h"
#include "CVMStack.h"
#include "CValueRecord.h"
#include "ERunTime.h"
#if KAVRO_NATIVE
#include "vm/native/CNativeCode.h"
#endif

enum class VMState : int32_t { Shutdown = 0, Stopped = 1, Paused = 2, Error = 3, Running = 4 };
enum class StepMode : int32_t {
    Run = 0,
    RunToLine = 1,
    StepInto = 2, // to a statement on another line, or back in the caller after a return
    StepCommand = 3,
    StepOver = 4, // as StepInto, at the same call depth or shallower
    StepOut = 5,  // until the current routine has returned to its caller
    // A step back's replay: on to the position it goes back to, past every breakpoint.
    Replay = 6,
};

// One routine call of the chain a paused program stands in.
struct CCallFrame {
    int32_t routine = -1; // in the debugger's table; -1 for the program itself
    int32_t frame = 0;    // the frame base its parameters lie above
    int32_t pc = 0;       // the next command in the innermost frame, the call in the others
};

class CMachineDriver;
class CRegisters;

class CVirtualMachine {
public:
    static constexpr int32_t kCells = 256;

    // Starts a worker thread that runs the machine (CMachineThread); the machine prints into and
    // reads from `terminal`. `onChange`, when given, is called after every change of the state,
    // on the thread that made it (the worker's own, or the caller's of Start, Pause and Stop): the
    // IDE wakes its user-interface thread with it instead of polling.
    explicit CVirtualMachine(CTerminalInterface& terminal, std::function<void()> onChange = {});
    // Without a thread: the caller runs the machine with RunSlice and keeps its own turns
    // (the browser page, between two of its events). The terminal may say that it has no input
    // line yet (CTerminalInterface::InputReady).
    struct CCallerDriven {};
    CVirtualMachine(CTerminalInterface& terminal, CCallerDriven,
                    std::function<void()> onChange = {});
    // Releases a waiting input, shuts the worker down (if any) and waits for it.
    virtual ~CVirtualMachine();

    CVirtualMachine(const CVirtualMachine&) = delete;
    CVirtualMachine& operator=(const CVirtualMachine&) = delete;

    // --- user-interface thread ---------------------------------------------------------------

    void Start(StepMode mode, int32_t line);
    void Pause();
    void Stop();
    // Returns and clears the change flag; an Error state becomes Stopped and its message is
    // raised as ERunTime.
    bool Poll();
    // Requires Stopped: memory and stack emptied, pc 0.
    void Reset();
    // Replaces the code store and the debugger's table beside it (waiting for a step in progress
    // to end) and stops the machine.
    void InstallCode(std::vector<CVMCommand> commands, CDebugInfo debugInfo = {});
    // The 1-based source lines at which every mode but one machine command stops before the first
    // command executed whenever control enters the line from another one (a return counts as
    // coming from its call). Taken between two steps; no line keeps the native code.
    void SetBreakpoints(std::vector<int32_t> lines);
    // Blocks while the state is Running, at most for the timeout; for callers without an event
    // loop.
    void WaitWhileRunning(std::chrono::milliseconds timeout);

    // Views read code, pc and stack under this lock. The worker holds it while it executes and
    // hands it over between two steps as soon as a reader asks.
    class CViewLock {
    public:
        explicit CViewLock(const CVirtualMachine& machine);
        ~CViewLock();
        CViewLock(const CViewLock&) = delete;
        CViewLock& operator=(const CViewLock&) = delete;

    private:
        const CVirtualMachine& machine;
    };

    VMState GetState() const noexcept { return static_cast<VMState>(state.load()); }
    StepMode GetStepMode() const noexcept { return static_cast<StepMode>(stepMode.load()); }
    int32_t GetTargetLine() const noexcept { return targetLine; }
    int32_t GetPc() const noexcept { return pc; }
    int32_t GetCodeCount() const noexcept { return codeCount; }
    std::span<const CVMCommand> GetCode() const noexcept { return {code.get(), size_t(codeCount)}; }
    const CVMStack& GetStack() const noexcept { return stack; }
    const CVMMemory& GetMemory() const noexcept { return memory; }
    const CVMCommand& GetCurrent() const noexcept { return current; }
    const ERunTime& GetLastError() const noexcept { return lastError; }
    const CDebugInfo& GetDebugInfo() const noexcept { return debugInfo; }
    // Counts the times the machine came to rest (paused, stopped, ended by an error): a view that
    // took its picture of the machine at one of them knows when it is out of date.
    uint64_t GetRestCount() const noexcept { return rests.load(); }
    // The arrays this machine made at run time, while it does not run (under the view lock: at the
    // end of a run the worker collects them before it lets a reader in).
    const CVMArrayHeap& GetArrays() const noexcept { return arrays; }
    // Under the view lock: the calls from the program's top level (first) to the routine the
    // machine stands in (last), found from the frames on the stack and the debugger's table.
    std::vector<CCallFrame> GetCallChain() const;

    // --- the debugger's record of a run (vm/History.cpp) ----------------------------------------

    // Whether the runs from now on keep what a step back needs: checkpoints of the machine, the
    // places it paused at, and the journal of what the program read and drew.
    void KeepHistory(bool on) { keepHistory = on; }
    // Whether runs record what each line stores, answers and returns (GetValueRecord); a run
    // that records goes through the run loop, never the native code. Taken between two steps.
    void RecordValues(bool on);
    bool IsRecordingValues() const noexcept { return recordValues.load(); }
    // Whether a step back has somewhere to go: the machine is paused, or its run ended by itself,
    // no slice running it, and a place it paused at before is within reach.
    bool CanStepBack() const;
    // Back to the state before the last step: the place the machine paused at before this one
    // (after the run ended, its last pause). False when there is none.
    bool StepBack();
    // Back to the state before the last command executed.
    bool StepBackCommand();
    // Whether the machine is not running and no slice is running it.
    bool IsAtRest() const noexcept { return workerIdle.load() && GetState() != VMState::Running; }
    // The commands the run has executed (a stretch of native code counts as one).
    uint64_t GetPosition() const noexcept { return position; }
    // Under the view lock: the values the lines stored, answered and returned.
    const CValueRecord& GetValueRecord() const noexcept { return record; }
    // Under the view lock: the checkpoints and the journal, and where the run stands in it.
    const CMachineHistory& GetHistory() const noexcept { return history; }
    const CRunJournal& GetJournal() const noexcept { return journal; }

    // --- whatever drives the machine: its worker thread, or the caller -------------------------

    // Why a slice ended: the machine no longer runs (it came to rest, or was stopped); its budget
    // was spent; an input function wants a line that the terminal does not have yet (the call is
    // undone, pc on it, and runs at the next slice); a reader of the views waits for the lock.
    enum class SliceEnd { Rest, Budget, Input, Readers };
    static constexpr int64_t kUnbounded = INT64_MAX;
    // Executes while the state is Running, for about `budget` commands: the run loop counts them
    // where control transfers, so a slice may go on past the budget by one straight stretch of
    // the program. Holds the view lock meanwhile. A bounded slice runs on the run loop (the
    // native code knows no budget).
    // A run that ends in the slice leaves no garbage behind (EndRun).
    SliceEnd RunSlice(int64_t budget);
    // At rest after a run that ended: its cycles go now and the memory freed goes back to the
    // system, not at the next start. RunSlice does it for a run that ends in it; the driver calls
    // it when a stop came while the machine was paused. Takes the view lock.
    void EndRun();
    // One step: copies the command at pc into current, advances pc, executes it and applies the
    // step mode; a situation raised by the command starts the situation search.
    void Step();

    // Access for the interpreter and the system functions while they execute.
    CVMStack& Stack() noexcept { return stack; }
    // Unwinds the stack to the innermost handler record for `situation` and continues at its
    // label; none left is "Непойманное исключение".
    void SearchSituation(const CValue& situation);

    // How the Run mode executes: native code where the machine has it (the default), the
    // interpreter's run loop, or one Step() after another as the stepping modes do. The
    // environment variable KAVRO_ENGINE (native, loop or step) chooses the default, for
    // comparing them.
    enum class Engine { Native, Loop, Step };
    void SetEngine(Engine e) { engine = e; }
    // The engine KAVRO_ENGINE names; unset or empty, Native; none for any other value.
    static std::optional<Engine> EngineFromEnvironment();
    // What is wrong with KAVRO_ENGINE (Windows-1251, naming the values it may have), or "".
    static std::string EngineProblem();

#if KAVRO_NATIVE
    // The installed program as native code, translated at the first call after an install;
    // none where the machine has no native code or cannot translate this program. Not while a
    // run is going on.
    const CNativeCode* TranslatedCode();

    // --- called by the native code -----------------------------------------------------------

    // Executes command `index` with the interpreter's semantics; returns a CNativeCode::Exit.
    static int32_t NativeExecute(CNativeContext* context, int32_t index) noexcept;
    // Command `index`, an operation whose right operand is zero, raises the division-by-zero
    // situation as the interpreter does, without an exception to carry it; the same answer.
    static int32_t NativeDivisionByZero(CNativeContext* context, int32_t index) noexcept;
    // Command `index`, a call of a system function, straight to its handler with the registers
    // handed to the machine (the handler may wait for input meanwhile); the same answer.
    static int32_t NativeCallSystem(CNativeContext* context, int32_t index) noexcept;
    // The element that the indices below `countCell` select, or null when anything is amiss.
    static CValue* NativeElement(CVMArray* array, const CValue* countCell,
                                 const CValue* stack) noexcept;
    // The stack's last reference to the array goes.
    static void NativeReleaseArray(CVMArray* array) noexcept;
#endif

    // --- for the system functions (sysfuncs/), while they execute ------------------------------

    // The terminal for output: what a replay prints again was shown already and goes nowhere.
    CTerminalInterface& Terminal() noexcept {
        return output;
    }
    // A number for "случ": the one drawn at this place of the run before, when a replay comes
    // by again; else `draw`'s, kept in the journal.
    double RandomNumber(double (*draw)());
    // Waits for a terminal line without holding the lock; a step whose run was reset meanwhile
    // ends without effect. An input function calls it before it changes anything: when the
    // terminal has no line to give yet, the call is undone and the slice ends (SliceEnd::Input).
    std::string WaitForInputLine();
    // Where the arrays made at run time are kept and counted against the machine's cap.
    CVMArrayHeap& Arrays() noexcept {
        return arrays;
    }

private:
    friend class CRegisters;
    friend class CMachineThread;

    // A step whose run was reset while it waited for input ends without effect.
    struct ECancelledStep {};
    // An input function found no line to take: its call is undone.
    struct ENoInputYet {};

    // A command prepared for the run loop: its handler there and its operand resolved (a memory
    // cell, a jump target); one more at the end catches a program that runs off its last command.
    struct CDecodedCommand {
        const void* handler;
        const void* plain;    // the handler without a breakpoint's check
        const void* recorded; // after the value record's look, the command's own handler
        const CVMCommand* command;
        CValueEvent* event; // what the value record keeps of it, when it records
        union {
            CValue* cell;
            const CValue* value;
            const CDecodedCommand* target;
            int32_t index;
        } argument;
    };

    void SetState(VMState s);
    // Tells the poll, the worker and WaitWhileRunning that the state changed.
    void Announce();
    void ResetLocked();
    // A state change the step decides for itself; a stop from the user wins over it, and a
    // pause from the user wins only over the step's own pause.
    void SetStateFromStep(VMState s);
    void ReleaseInput();
    // RunSlice's executing part, under the lock.
    SliceEnd RunSliceLocked(int64_t budget);
    // Under the lock: once a run has ended (by End, an error or a stop), what it no longer refers
    // to goes, the arrays in cycles too; nothing while it runs or is paused.
    void EndRunLocked();
    // Runs in the Run mode with the registers in locals until End, an error, or a control
    // transfer at which the state changed, a reader waits or (kBounded) the slice's budget is
    // spent; without a budget the loop does not count.
    template <bool kBounded>
    void RunFast();
    // The same with native code; false when there is none for this program (or in a build
    // without the native engine).
    bool RunNative();
#if KAVRO_NATIVE
    // The situation a command raised, with the registers at the raise: searched for with the
    // command as the report's if no handler catches it.
    void RaiseFromNative(CRegisters& r, const CVMCommand& command, const CValue& situation);
    // Runs `body` for command `index` with the registers of the native code, and hands them
    // back; an error that escapes goes into the context.
    template <typename Body>
    static int32_t NativeCommand(CNativeContext* context, int32_t index, Body&& body) noexcept;
#endif
    // The line control comes from into `next` after `executed`: a return comes from its call.
    int32_t FromLine(const CVMCommand& executed, int32_t next) const noexcept {
        return executed.opcode == Opcode::Ret ? LineAt(next - 1) : executed.line;
    }
    bool IsBreakpoint(int32_t line) const noexcept;
    // Whether control entering `next` from `fromLine` stops there.
    bool BreaksEntering(int32_t fromLine, int32_t next) const noexcept {
        const int32_t line = LineAt(next);
        return line != fromLine && IsBreakpoint(line);
    }
    // The number of routine calls the machine stands in, 0 at the top level.
    int32_t CallDepth() const {
        return static_cast<int32_t>(GetCallChain().size()) - 1;
    }
    // The step mode's own pause condition after a step that executed `executed`.
    bool StepModeStops(const CVMCommand& executed);
    // Whether the breakpoints stop the mode the machine runs in.
    bool BreakpointsStop() const noexcept {
        const StepMode mode = GetStepMode();
        return mode != StepMode::StepCommand && mode != StepMode::Replay;
    }
    // --- the history (vm/History.cpp) ---
    // A new run: the journal, the record and the history begin, and the start is a place.
    void BeginHistoryLocked();
    // The worker comes to rest: a pause is a place a step back goes to.
    void NoteRestLocked();
    // A pause that came between two slices, noted by the first to hold the lock after it.
    void NotePendingRestLocked() {
        if (std::exchange(restPending, false))
            NoteRestLocked();
    }
    void TakeCheckpointLocked();
    // Puts the machine back at `target`: the checkpoint before it, then a replay (on the worker)
    // when it lies further.
    bool GoBackLocked(uint64_t target);
    // Runs the native code, which counts no commands: the stretch is a gap in the history.
    bool RunNativeUncounted();
    // How near the run loop takes a replay to its place: the rest goes one step at a time.
    uint64_t ReplayMargin() const noexcept {
        return uint64_t(codeCount) + 1;
    }
    // The position at which the run loop leaves to take a checkpoint or to end a replay.
    uint64_t CountLimit() const noexcept;
    int32_t LineAt(int32_t index) const noexcept {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(codeCount) ? code[index].line
                                                                               : -1;
    }

    // First, so that it goes last, after every value that could refer to its arrays.
    CVMArrayHeap arrays;
    CAutoResetEvent event;
    std::atomic<int32_t> state{static_cast<int32_t>(VMState::Stopped)};
    std::atomic<bool> changed{false};
    const std::function<void()> onChange;
    std::atomic<uint64_t> rests{0};
    ERunTime lastError{msg::kOk};
    int32_t targetLine = -1;
    int32_t targetDepth = 0; // StepOver and StepOut: the call depth the step began at
    // StepInto and StepOver: control has left targetLine (at the step's depth or shallower).
    bool leftTargetLine = false;
    CVMCommand current;
    int32_t codeCount = 0;
    int32_t pc = 0;
    std::unique_ptr<CVMCommand[]> code;
    CVMStack stack{kCells};
    CVMMemory memory{kCells};
    std::atomic<int32_t> stepMode{static_cast<int32_t>(StepMode::Run)};
    CDebugInfo debugInfo;
    std::vector<int32_t> breakpoints; // sorted
    // Counts changes of the breakpoints; the run loop's decoded commands belong to one of them.
    uint64_t breakpointVersion = 0;
    // The run loop left on a control transfer before the command at pc had its breakpoint check.
    bool landingUnchecked = false;
    // A run began whose end has not yet been seen to (EndRun).
    bool runToEnd = false;

    // The output through the journal (Terminal()).
    class COutput : public CTerminalInterface {
    public:
        explicit COutput(CVirtualMachine& machine) : machine(machine) {}
        void AppendOutput(std::string_view text) override;
        void NewOutputLine() override;
        std::string WaitForInputLine(CInputRelease release) override;
        bool InputReady() const override;

    private:
        CVirtualMachine& machine;
    };
    COutput output{*this};
    CRunJournal journal;
    CValueRecord record;
    CMachineHistory history;
    uint64_t position = 0;     // commands executed in the run
    uint64_t replayTarget = 0; // the position a replay pauses at
    // The worker's time on the run since the last checkpoint, waits for input left out.
    int64_t workSinceCheckpoint = 0; // nanoseconds
    bool keepHistory = false;        // set between runs
    // The run keeps its history: from its start until the user stops it or new code comes.
    std::atomic<bool> historyOpen{false};
    std::atomic<bool> recordValues{false};
    // No slice runs the machine.
    std::atomic<bool> workerIdle{true};
    bool restPending = false; // the last slice ended running: its pause is not noted yet

    CTerminalInterface& terminal;
    // The thread that runs the machine, or null when its caller does; it keeps what ends a wait
    // for input (requested by Stop and destruction, a fresh one for every run).
    std::unique_ptr<CMachineDriver> driver;
    // Set while RunSlice holds the lock, which a wait for input hands over meanwhile.
    bool slicing = false;
    // What is left of the slice's budget of commands.
    int64_t sliceLeft = 0;
    // Counts resets and installs: a step that waited for input checks it before going on.
    uint64_t epoch = 0;
    // Counts installs; the run loop's decoded commands belong to one of them.
    uint64_t codeVersion = 0;
    uint64_t decodedVersion = ~uint64_t{0};
    uint64_t decodedBreakpoints = ~uint64_t{0};
    int32_t decodedTarget = -1;                   // the RunToLine line the decoded commands stop at
    bool decodedStops = false;                    // they stop at the breakpoints (not a replay)
    bool decodedRecording = false;                // they record values
    const void* const* decodedHandlers = nullptr; // the run loop's labels they jump to
    std::vector<CDecodedCommand> decoded;
#if KAVRO_NATIVE
    CNativeContext native;
    std::unique_ptr<CNativeCode> nativeCode;
    uint64_t nativeVersion = ~uint64_t{0};
#endif
    static Engine DefaultEngine();
    Engine engine = DefaultEngine(); // set before a run starts, read by the worker

    mutable std::mutex lock;
    mutable std::atomic<int32_t> readersWaiting{0};

    std::mutex changeMutex;
    std::condition_variable changeCondition;
};
