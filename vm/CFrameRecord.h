// A routine's frame on the stack: its n arguments from the frame base up, and above them the
// record of its call, which the return takes away with the arguments:
//
//   frame + n       Integer n, the argument count, which the caller pushes
//   frame + n + 1   Integer, the caller's frame base       } pushed by Call,
//   frame + n + 2   Label, the command after the call      } in this order
//
// Every engine and the debugger find the record's cells by these names. Places "at" a moment
// count cells from the first free one, as the native code does (-1 is the top); depths count
// down from the top (0), as CVMStack::Peek does.
#pragma once

#include <cstdint>

#include "Opcode.h"

struct CFrameRecord {
    // The record's cells, past the arguments above the frame base.
    static constexpr int32_t kCount = 0;
    static constexpr int32_t kCallerFrame = 1;
    static constexpr int32_t kReturnLabel = 2;
    static constexpr int32_t kCells = 3;
    // What Call pushes above the count.
    static constexpr int32_t kPushedByCall = kCells - kCallerFrame;

    // While Call pushes: the count is on top.
    static constexpr int32_t AtCall(int32_t cell) { return cell - kCount - 1; }
    // Once Call has pushed, before the routine's first command: the return label is on top.
    static constexpr int32_t AtEntry(int32_t cell) { return cell - kCells; }
    static constexpr int32_t DepthAtEntry(int32_t cell) { return -1 - AtEntry(cell); }
    // At a return: the result is on top, the record below it, and the arguments below that.
    static constexpr int32_t kResultAtReturn = -1;
    static constexpr int32_t AtReturn(int32_t cell) { return AtEntry(cell) + kResultAtReturn; }
    // The last argument of the n, then the others going down.
    static constexpr int32_t ArgumentAtReturn(int32_t fromLast) {
        return AtReturn(kCount) - 1 - fromLast;
    }
    // Where the result goes: the first argument's cell.
    static constexpr int32_t FirstArgumentAtReturn(int32_t n) { return AtReturn(kCount) - n; }
};

// The table's stack effects say the same.
static_assert(StackEffect(Opcode::Ret).reads == CFrameRecord::kCells + 1);
static_assert(StackEffect(Opcode::Ret).countAt ==
              -1 - CFrameRecord::AtReturn(CFrameRecord::kCount));
static_assert(StackEffect(Opcode::Assert).reads == CFrameRecord::kCells);
