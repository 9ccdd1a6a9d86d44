// The integer operations of the machine as x86-64 code, one definition each for both tiers of the
// native code. The left operand and the result are in a register (32 bits; the result's upper
// half zero), the right one wherever the tier holds it.
#pragma once

#include <cstdint>

#include "CCheckFailure.h"
#include "CX64Emitter.h"
#include "vm/CVMCommand.h"

namespace native {

// The right operand: a register, a 32-bit memory operand or a constant. `reg` is where a memory
// operand or a constant goes when the instruction needs it in a register.
struct COperand {
    enum Kind { Register, Memory, Constant } kind = Register;
    Reg reg = Reg::rax;
    Mem mem = At(Reg::rax);
    int32_t constant = 0;

    static COperand In(Reg r) { return {Register, r}; }
    static COperand InMemory(Mem m, Reg via) { return {Memory, via, m}; }
    static COperand Immediate(int32_t n, Reg via) { return {Constant, via, At(Reg::rax), n}; }
};

// The condition under which a comparison holds.
Cond Holds(Opcode comparison);

// left = left op right, for the arithmetic, the comparisons, And and Or. Div leaves edx changed,
// goes to `zero` on a zero divisor (which raises the situation) and fails on -1 (the one quotient
// that overflows); And and Or use `scratch` (it may be right.reg).
void Binary(CX64Emitter& e, Opcode op, Reg left, const COperand& right, Reg scratch,
            CCheckFailure& fail, CCheckFailure& zero);
// edx = eax остат divisor, the remainder's rule (the sign of the dividend, 0 for -1); a zero
// divisor goes to `zero`. eax is changed.
void Remainder(CX64Emitter& e, Reg divisor, CCheckFailure& zero);
// to = op value, for Not and Neg; value is changed.
void Unary(CX64Emitter& e, Opcode op, Reg to, Reg value);

} // namespace native
