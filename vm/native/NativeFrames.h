// A routine's frame as the native code sees it: its parameter cells, and the return that removes
// it. Both tiers emit them; `top` counts cells from the top register.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CCheckFailure.h"
#include "CX64Emitter.h"
#include "vm/CVMCommand.h"

namespace native {

class CNativeStubs;

// rax = the address of frame cell `index`, which must lie below `bound` (the address in a
// register, or the one of a memory operand, then through rdx).
void ParameterCell(CX64Emitter& e, int32_t index, Reg bound, CCheckFailure& fail);
void ParameterCell(CX64Emitter& e, int32_t index, Mem bound, CCheckFailure& fail);

// The argument count of a return the native code does itself (up to 64), or -1.
int32_t ReturnCount(const CVMCommand& c);
// A return of n arguments whose result lies at `top` - 1: the frame record below it
// (CFrameRecord) as the command needs it.
void ReturnChecks(CX64Emitter& e, int32_t top, int32_t n, CCheckFailure& fail);
// The arguments' arrays lose their references, as the return pops the arguments (the result
// keeps its own); every register but r11 kept.
void ReleaseArguments(CX64Emitter& e, CNativeStubs& stubs, int32_t top, int32_t n);
// The rest of that return once the result is in the first argument's cell: the result's cell
// emptied, the frame and the top restored, and to `returnTo` with the label in rax and
// context.pc.
void ReturnJump(CX64Emitter& e, int32_t top, int32_t n, int32_t command, size_t returnTo);

} // namespace native
