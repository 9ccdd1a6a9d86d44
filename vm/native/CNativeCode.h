// The native engine: the Run mode on x86-64 as machine code. This is its map.
//
// Every command of the installed program becomes a short sequence of machine instructions for
// its common case (integers and reals, cells in range, arrays with their references kept, the
// system functions of one number); everything else (an error to raise, the rarer commands) calls
// back into the interpreter's own semantics (vm/Interpreter.h) for that one command. So there is
// one definition of what a command does, and the native code only skips the dispatching.
//
// Two tiers. Each command has its own code, its template (CCommandTemplates, chosen by the
// template column of vm/Opcodes.def): values stay in their stack cells, and a failed check goes
// to the command's slow path, where the interpreter executes it. Over that, the straight runs
// (CStraightRuns) are sequences of two or more commands entered only at their first: no jump
// lands inside one, and a command that control may leave ends it (a jump, a conditional jump, a
// return). CRunEmitter emits a run with its values in registers (integers in general ones, Real64s
// in SSE ones, a variable's value read where it lies until the run stores there); what it does
// not know of a tag it guesses from the stores of the whole program (CCellKinds) and checks. A
// failed check of a run is a bail: the values the run held in registers are written to their
// cells, and the command's slow path takes over, so a run never needs to undo anything. The
// integer and real operations, cells and frames both tiers share are NativeIntegers,
// NativeReals, NativeCells and NativeFrames (the frame record of vm/CFrameRecord.h); the encoder
// is CX64Emitter, and the pages the code runs in CExecutableMemory. What the code knows of a
// system function it reads from the function's row (vm/CSystemFunction.h). The machine compiles
// the code once per install and runs it from pc to an exit (NativeRun.cpp, with the entries
// into the interpreter the code calls: NativeExecute, NativeDivisionByZero, NativeCallSystem).
//
// The code of a program, in the order it is emitted (CNativeCode::Compile):
//   entry       int32_t entry(CNativeContext* context = rdi, const void* target = rsi): pushes the
//               registers below, loads them from the context and jumps to the target.
//   exit        eax = why (a CNativeCode::Exit): the top and the frame back into the context, the
//               registers popped, return.
//   leave       eax = kLeave, to exit; context.pc and context.executing are set.
//   outside     eax = kOutside, to exit.
//   release     a subroutine: the array in r11 loses its last reference and goes, every register
//               but r11 kept (a run's values live in caller-saved ones).
//   transfer    to command context.pc: outside unless it is one, leave if the state is not
//               Running or a reader waits, else through the table of command addresses.
//   returnTo    to command eax (a return's label) the same way, but without the look at the state.
//   commands    the own code of every command, in order: its template or a call of the
//               interpreter. A command that starts a run first jumps to the run; its own code
//               serves when the run's checks of room on the stack fail.
//   fell off    after the last command, and where going on past it lands: executing =
//               count - 1, pc = count, to outside.
//   runs        the code of every run, then the bails of all of them: each writes what the run
//               held in registers into its cells and goes to the command's slow path.
//   slow paths  one per command that needs one: the interpreter executes it, then on by its answer.
//   divisions   one per command whose check found a zero divisor: the situation raised, then on
//               by the answer, as for a slow path.
//   leaves      two per jump, one for each of its looks (the state, a waiting reader): pc =
//               target, executing = the jump, to leave.
//   releases    the last reference to an array went: release it, then on to the next command.
//
// Registers, from the entry on (all kept by the functions the code calls):
//   rbx  the context                  r12  the top: the first free stack cell
//   r13  the stack's cells            r14  the memory's cells
//   r15  the frame base, 32 bits with the upper half zero
//   rbp  the top at which the stack holds its most values
//   rsp  16-byte aligned for calls
// The commands use rax, rcx, rdx, rsi, rdi, r8-r11 and xmm0-xmm15 as they please; a run keeps its
// values in rcx, rsi, rdi, r8-r10 and xmm0-xmm7 and leaves rax, rdx, r11, xmm14 and xmm15 to the
// commands. A command that calls out writes the top and the frame back into the context first
// and reloads them after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "CExecutableMemory.h"

class CValue;
class CVMCommand;
class CVirtualMachine;

// What the native code and the machine share while it runs; a member of the machine, so that the
// machine's state and reader count lie at fixed distances from it.
struct CNativeContext {
    CValue* top = nullptr;    // the first free stack cell
    CValue* stack = nullptr;  // the stack's cells
    CValue* memory = nullptr; // the memory's cells
    int32_t frame = 0;        // the frame base
    int32_t pc = 0;           // where a transfer goes, or pc at an exit
    int32_t executing = 0;    // the command that ended the native run
    bool cancelled = false;   // the step was abandoned: touch nothing of the code
    std::exception_ptr error; // what a command raised
    CVirtualMachine* machine = nullptr;
};

class CNativeCode {
public:
    // Why the native code returned.
    enum Exit : int32_t {
        kContinue = 0,
        kTransfer = 1,
        kEnd = 2,
        kLeave = 3,
        kError = 4,
        kOutside = 5
    };

    // Whether this machine can run native code (x86-64, executable memory granted).
    static bool Available();

    // Translates the program; false when it cannot (then the interpreter runs it).
    // `stateOffset` and `readersOffset` are the distances of the machine's state and reader count
    // from the context the code runs with.
    bool Compile(const CVMCommand* code, int32_t count, ptrdiff_t stateOffset,
                 ptrdiff_t readersOffset);
    // Runs from command `pc` until an exit; the context holds the registers before and after.
    Exit Run(CNativeContext& context, int32_t pc) const;

private:
    CExecutableMemory memory;
    std::vector<const void*> addresses; // the native start of every command
    using Entry = int32_t (*)(CNativeContext*, const void*);
    Entry entry = nullptr;
};
