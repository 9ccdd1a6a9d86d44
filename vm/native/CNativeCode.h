// Native code for the Run mode on x86-64: every command of the installed program becomes a short
// sequence of machine instructions for its common case (integers and reals, cells in range, arrays
// with their references kept, the system functions of one number), and everything else (an error
// to raise, the rarer commands) calls back into the interpreter's own semantics for that one
// command. So there is one definition of what a command does, and the native code only skips the
// dispatching. Its parts: the stubs and the entry (CNativeStubs, with the map of the code), the
// commands' templates (CCommandTemplates), the straight runs with their values in registers
// (CStraightRuns, CRunEmitter, and the guess of the kinds of value the cells hold, CCellKinds),
// the integer and real operations, cells and frames both tiers share (NativeIntegers,
// NativeReals, NativeCells, NativeFrames), the encoder (CX64Emitter) and the pages the code runs
// in (CExecutableMemory). What it knows of a system function it reads from the function's row.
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
