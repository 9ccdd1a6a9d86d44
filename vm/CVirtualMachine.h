// The machine: code store, stack and memory, the current command, the run state and a worker
// thread that executes one step after another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "CAutoResetEvent.h"
#include "CNativeCode.h"
#include "CTerminalInterface.h"
#include "CVMArrayHeap.h"
#include "CVMCommand.h"
#include "CVMStack.h"
#include "ERunTime.h"

enum class VMState : int32_t { Shutdown = 0, Stopped = 1, Paused = 2, Error = 3, Running = 4 };
enum class StepMode : int32_t { Run = 0, RunToLine = 1, StepInto = 2, StepCommand = 3 };

class CVirtualMachine {
public:
    static constexpr int32_t kCells = 256;

    // Starts the worker thread; the machine prints into and reads from `terminal`.
    explicit CVirtualMachine(CTerminalInterface& terminal);
    // Releases a waiting input, shuts the worker down and waits for it.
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
    // Replaces the code store (waiting for a step in progress to end) and stops the machine.
    void InstallCode(std::vector<CVMCommand> commands);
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

    // --- worker thread -----------------------------------------------------------------------

    // One step: copies the command at pc into current, advances pc, executes it and applies the
    // step mode; a situation raised by the command starts the situation search.
    void Step();
    static void WorkerProc(CVirtualMachine* machine);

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

    // --- called by the native code -----------------------------------------------------------

    // Executes command `index` with the interpreter's semantics; returns a CNativeCode::Exit.
    static int32_t NativeExecute(CNativeContext* context, int32_t index) noexcept;
    // The element that the indices below `countCell` select, or null when anything is amiss.
    static CValue* NativeElement(CVMArray* array, const CValue* countCell,
                                 const CValue* stack) noexcept;
    // The stack's last reference to the array goes.
    static void NativeReleaseArray(CVMArray* array) noexcept;

    // --- system functions (defined in sysfuncs/) ---------------------------------------------

    void SysPrint();
    void SysPrintChars();
    void SysInputChars();
    void SysInput();
    void SysNewLine();
    void SysRandom();
    void SysSqrt();
    void SysSin();
    void SysCos();
    void SysTan();
    void SysCot();
    void SysLog();
    void SysExp();
    void SysArcSin();
    void SysArcCos();
    void SysArcTan();
    void SysArcCot();
    void SysArcTan2();
    // Operator handlers: no argument count on the stack.
    void SysNewArray();
    void SysLength();
    void SysRoundToInteger();
    void SysTruncToInteger();
    void SysToReal();
    void SysBitField();
    void SysRemainder();

private:
    friend class CRegisters;

    // A step whose run was reset while it waited for input ends without effect.
    struct ECancelledStep {};

    // A command prepared for the run loop: its handler there and its operand resolved (a memory
    // cell, a jump target); one more at the end catches a program that runs off its last command.
    struct CDecodedCommand {
        const void* handler;
        const CVMCommand* command;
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
    void ReleaseInput() { inputRelease.request_stop(); }
    // Worker side of an input function: waits for a terminal line without holding the lock.
    std::string WaitForInputLine();
    void RunWhileRunning();
    // Runs in the Run mode with the registers in locals until End, an error, or a control
    // transfer at which the state changed or a reader waits.
    void RunFast();
    // The same with native code; false when there is none for this program.
    bool RunNative();
    // Lets the readers waiting for the lock have it, then takes it back.
    void YieldToReaders();
    bool OnWorker() const noexcept;
    int32_t LineAt(int32_t index) const noexcept {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(codeCount) ? code[index].line
                                                                               : -1;
    }

    // First, so that it goes last, after every value that could refer to its arrays.
    CVMArrayHeap arrays;
    CAutoResetEvent event;
    std::atomic<int32_t> state{static_cast<int32_t>(VMState::Stopped)};
    std::atomic<bool> changed{false};
    ERunTime lastError{msg::kOk};
    int32_t targetLine = -1;
    CVMCommand current;
    std::thread worker;
    int32_t codeCount = 0;
    int32_t pc = 0;
    std::unique_ptr<CVMCommand[]> code;
    CVMStack stack{kCells};
    CVMMemory memory{kCells};
    std::atomic<int32_t> stepMode{static_cast<int32_t>(StepMode::Run)};

    CTerminalInterface& terminal;
    // Requested by Stop and destruction; a fresh one for every run.
    std::stop_source inputRelease;
    // Counts resets and installs: a step that waited for input checks it before going on.
    uint64_t epoch = 0;
    // Counts installs; the run loop's decoded commands belong to one of them.
    uint64_t codeVersion = 0;
    uint64_t decodedVersion = ~uint64_t{0};
    std::vector<CDecodedCommand> decoded;
    CNativeContext native;
    std::unique_ptr<CNativeCode> nativeCode;
    uint64_t nativeVersion = ~uint64_t{0};
    static Engine DefaultEngine();
    Engine engine = DefaultEngine(); // set before a run starts, read by the worker

    mutable std::mutex lock;
    mutable std::atomic<int32_t> readersWaiting{0};

    std::mutex changeMutex;
    std::condition_variable changeCondition;
};
