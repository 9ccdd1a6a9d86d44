// The stubs of a program's native code, its entry and the ways between the commands and out of
// it; where they lie in the code, and the registers, the map in CNativeCode.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CCodeMarks.h"
#include "CNativeCode.h"
#include "CX64Emitter.h"

namespace native {

constexpr Reg kContext = Reg::rbx;
constexpr Reg kTop = Reg::r12;
constexpr Reg kStack = Reg::r13;
constexpr Reg kMemory = Reg::r14;
constexpr Reg kFrame = Reg::r15;
constexpr Reg kLimit = Reg::rbp;

constexpr int32_t kTopAt = offsetof(CNativeContext, top);
constexpr int32_t kStackAt = offsetof(CNativeContext, stack);
constexpr int32_t kMemoryAt = offsetof(CNativeContext, memory);
constexpr int32_t kFrameAt = offsetof(CNativeContext, frame);
constexpr int32_t kPcAt = offsetof(CNativeContext, pc);
constexpr int32_t kExecutingAt = offsetof(CNativeContext, executing);

// The stubs above, and the jumps of the commands' code that wait for a stub or a command's
// address: the ways between the commands and out of the native code.
class CNativeStubs {
public:
    // Emits the entry and the stubs up to returnTo. `stateAt` and `readersAt` are the distances of
    // the machine's state and reader count from the context; `addresses` the table of command
    // addresses that transfers go through, filled once the code is in place.
    CNativeStubs(CX64Emitter& e, int32_t count, int32_t stateAt, int32_t readersAt,
                 const void* const* addresses);

    size_t Exit() const { return exit; }
    size_t ReturnTo() const { return returnTo; }

    // Command `command` executed by the interpreter (or by `how`), then on by its answer.
    using Executor = int32_t (*)(CNativeContext*, int32_t) noexcept;
    void Interpret(int32_t command, Executor how = nullptr);
    // From command `command` to `target` in the code, after a look at the state when the jump
    // goes back (every loop passes such a jump).
    void JumpTo(int32_t command, int32_t target);
    // The look at the state: the jumps taken when the run must leave (the state is not Running,
    // or a reader waits) into `away`.
    void Poll(std::vector<size_t>& away);
    // The same ending in the jump back itself, taken when the run goes on: its rel32 is returned,
    // and every jump away is in `away`.
    size_t PollBack(std::vector<size_t>& away);
    // The limit register as the entry sets it: a loop may have used it for a cell.
    void RestoreLimit();
    // The rel32 at `at` goes to command `target`'s code.
    void ToCommand(size_t at, int32_t target) { toCommand.push_back({at, target}); }
    // The rel32 at `at` goes to command `command`'s slow path.
    void ToSlowPath(size_t at, int32_t command) { toSlowPath.push_back({at, command}); }
    // The rel32 at `at` goes to command `command`'s division by zero.
    void ToDivisionByZero(size_t at, int32_t command) { toDivision.push_back({at, command}); }
    // The rel32 at `at` goes to a release of the array in rcx, then to command `command` + 1.
    void ToRelease(size_t at, int32_t command) { toRelease.push_back({at, command}); }
    // The array in `array` loses a reference, the last one through the release subroutine; every
    // register but r11 kept.
    void ReleaseKeeping(Reg array);

    // What the code emitted from here on is, for the perf map and the listing.
    void Mark(CCodeMark::Kind kind, int32_t command = -1, int32_t last = -1) {
        marks.push_back({e.Size(), kind, command, last});
    }
    std::vector<CCodeMark> TakeMarks() { return std::move(marks); }

    void EmitFellOff();
    // The slow paths, the leaves and the releases the commands' code jumps to.
    void EmitOutOfLine();
    // Points every jump to a command at its code; `entries` holds where each command's code is.
    void Resolve(const std::vector<size_t>& entries);

private:
    struct CJump {
        size_t at;
        int32_t command;
    };
    struct CLeave {
        size_t at;
        int32_t command, target;
    };

    void EmitEntry();
    void EmitExits();
    void EmitRelease();
    void EmitTransfers(const void* const* addresses);
    void OutsideUnlessCommand(); // eax: a command's number
    void ToCommandInEax(const void* const* addresses);
    // One stub per command among `jumps`, which `how` executes.
    void EmitInterpreted(const std::vector<CJump>& jumps, Executor how, CCodeMark::Kind kind);
    void EmitLeaves();
    void EmitReleases();

    CX64Emitter& e;
    const int32_t count, stateAt, readersAt;
    size_t exit = 0, leave = 0, outside = 0, release = 0, transfer = 0, returnTo = 0;
    std::vector<CJump> toCommand, toSlowPath, toDivision, toRelease;
    std::vector<CLeave> leaves;
    std::vector<CCodeMark> marks;
};

} // namespace native
