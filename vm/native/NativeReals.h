// The real operations of the machine as x86-64 code, one definition each for both tiers of the
// native code: what CValue does for two reals of one tag, with the same rounding, NaN and
// infinities (SSE computes every operation in the operands' own width, as C++ does here). The left
// operand and an arithmetic result are in an SSE register, the right operand in one or in memory.
#pragma once

#include <cstdint>

#include "CCheckFailure.h"
#include "CX64Emitter.h"
#include "vm/CVMCommand.h"

namespace native {

// The right operand: an SSE register or a memory operand of the width.
struct CRealOperand {
    bool inMemory = false;
    Xmm reg = Xmm::xmm0;
    Mem mem = At(Reg::rax);

    static CRealOperand In(Xmm r) { return {false, r}; }
    static CRealOperand InMemory(Mem m) { return {true, Xmm::xmm0, m}; }
};

// left = left op right for Add, Sub, Mul and Div. Div goes to `zero` on a divisor equal to zero
// (of either sign), which raises the situation, and fails on a NaN (not to decide it here).
// `scratch` is changed.
void RealArithmetic(CX64Emitter& e, SseWidth w, Opcode op, Xmm left, const CRealOperand& right,
                    Xmm scratch, CCheckFailure& fail, CCheckFailure& zero);
// to = 1 when the comparison holds, else 0 (a NaN makes every one false but Ne), as a whole
// word; `scratch` (an SSE register) and `flag` (a general one) are changed.
void RealCompare(CX64Emitter& e, SseWidth w, Opcode op, Xmm left, const CRealOperand& right, Reg to,
                 Xmm scratch, Reg flag);
// The sign of the real at `payload` changed in place, NaN and zero included.
void NegateInPlace(CX64Emitter& e, SseWidth w, Mem payload);

} // namespace native
