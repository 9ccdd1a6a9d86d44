#include "NativeReals.h"

namespace native {

namespace {

SseOp ArithmeticOp(Opcode op) {
    switch (op) {
    case Opcode::Add: return SseOp::Add;
    case Opcode::Sub: return SseOp::Sub;
    case Opcode::Mul: return SseOp::Mul;
    default: return SseOp::Div;
    }
}

void Apply(CX64Emitter& e, SseWidth w, SseOp op, Xmm left, const CRealOperand& right) {
    if (right.inMemory)
        e.Arith(w, op, left, right.mem);
    else
        e.Arith(w, op, left, right.reg);
}

void Ucomis(CX64Emitter& e, SseWidth w, Xmm left, const CRealOperand& right) {
    if (right.inMemory)
        e.Ucomis(w, left, right.mem);
    else
        e.Ucomis(w, left, right.reg);
}

// The right operand in a register: its own, or `scratch` loaded.
Xmm Loaded(CX64Emitter& e, SseWidth w, const CRealOperand& right, Xmm scratch) {
    if (!right.inMemory)
        return right.reg;
    e.Movs(w, scratch, right.mem);
    return scratch;
}

// The operations on reals there are instructions for below. Every one of the table that the
// native code does on reals must be one: a new row fails to compile here until it has them.
constexpr bool HasInstructions(Opcode op) {
    switch (op) {
    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mul:
    case Opcode::Div:
    case Opcode::Le:
    case Opcode::Ge:
    case Opcode::Less:
    case Opcode::Greater:
    case Opcode::Equal:
    case Opcode::Ne: return true;
    default: return false;
    }
}
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...)                                                                    \
    static_assert(!IsRealBinary(Opcode::name) || HasInstructions(Opcode::name),                    \
                  "the real instructions of " #name);
#include "vm/Opcodes.def"
#undef KAVRO_OPCODE

} // namespace

void RealArithmetic(CX64Emitter& e, SseWidth w, Opcode op, Xmm left, const CRealOperand& right,
                    Xmm scratch, CCheckFailure& fail, CCheckFailure& zero) {
    if (op == Opcode::Div) { // a NaN sets PF, ZF too; zero ZF alone
        e.Xorpd(scratch, scratch);
        Ucomis(e, w, scratch, right);
        fail.If(Cond::p);
        zero.If(Cond::e);
    }
    Apply(e, w, ArithmeticOp(op), left, right);
}

// Greater and Ge look at CF and ZF, which a NaN sets: false. Less and Le are the same with the
// operands swapped; Equal needs ZF without PF, Ne either.
void RealCompare(CX64Emitter& e, SseWidth w, Opcode op, Xmm left, const CRealOperand& right, Reg to,
                 Xmm scratch, Reg flag) {
    switch (op) {
    case Opcode::Greater:
    case Opcode::Ge:
        Ucomis(e, w, left, right);
        e.Setcc(op == Opcode::Greater ? Cond::a : Cond::ae, to);
        break;
    case Opcode::Less:
    case Opcode::Le:
        e.Ucomis(w, Loaded(e, w, right, scratch), left);
        e.Setcc(op == Opcode::Less ? Cond::a : Cond::ae, to);
        break;
    default: {
        const bool equal = op == Opcode::Equal;
        Ucomis(e, w, left, right);
        e.Setcc(equal ? Cond::e : Cond::ne, to);
        e.Setcc(equal ? Cond::np : Cond::p, flag);
        equal ? e.And32(to, flag) : e.Or32(to, flag);
        break;
    }
    }
    e.Movzx8(to, to);
}

void NegateInPlace(CX64Emitter& e, SseWidth w, Mem payload) {
    if (w == SseWidth::Double)
        e.Btc64(payload, 63);
    else
        e.Xor32(payload, static_cast<int32_t>(0x80000000u));
}

} // namespace native
