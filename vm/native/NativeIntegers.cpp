#include "NativeIntegers.h"

namespace native {

namespace {

// The operand in a register: its own, or its `reg` loaded.
Reg Loaded(CX64Emitter& e, const COperand& right) {
    switch (right.kind) {
    case COperand::Memory: e.Mov32(right.reg, right.mem); break;
    case COperand::Constant: e.MovImm32(right.reg, static_cast<uint32_t>(right.constant)); break;
    case COperand::Register: break;
    }
    return right.reg;
}

void Add(CX64Emitter& e, Reg left, const COperand& right) {
    if (right.kind == COperand::Constant)
        e.Add32(left, right.constant);
    else
        e.Add32(left, Loaded(e, right));
}

void Sub(CX64Emitter& e, Reg left, const COperand& right) {
    if (right.kind == COperand::Constant)
        e.Sub32(left, right.constant);
    else
        e.Sub32(left, Loaded(e, right));
}

void Mul(CX64Emitter& e, Reg left, const COperand& right) {
    if (right.kind == COperand::Memory)
        e.Imul32(left, right.mem);
    else
        e.Imul32(left, Loaded(e, right));
}

// eax / divisor: only eax divides, with edx beside it.
void Div(CX64Emitter& e, const COperand& right, CCheckFailure& fail, CCheckFailure& zero) {
    const Reg divisor = Loaded(e, right);
    e.Test32(divisor, divisor);
    zero.If(Cond::e);
    e.Cmp32(divisor, -1);
    fail.If(Cond::e);
    e.Cdq();
    e.Idiv32(divisor);
}

void Compare(CX64Emitter& e, Opcode op, Reg left, const COperand& right) {
    switch (right.kind) {
    case COperand::Register: e.Cmp32(left, right.reg); break;
    case COperand::Memory: e.Cmp32(left, right.mem); break;
    case COperand::Constant: e.Cmp32(left, right.constant); break;
    }
    e.Setcc(Holds(op), left);
    e.Movzx8(left, left);
}

// Both operands as truth values (not zero), then combined.
void Logic(CX64Emitter& e, Opcode op, Reg left, const COperand& right, Reg scratch) {
    const Reg r = Loaded(e, right);
    e.Test32(left, left);
    e.Setcc(Cond::ne, left);
    e.Test32(r, r);
    e.Setcc(Cond::ne, scratch);
    op == Opcode::And ? e.And32(left, scratch) : e.Or32(left, scratch);
    e.Movzx8(left, left);
}

// The binary operations Binary has instructions for. Every binary operation of the table must be
// one (a run holds them all): a new row fails to compile here until it has its instructions.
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
    case Opcode::Ne:
    case Opcode::And:
    case Opcode::Or: return true;
    default: return false;
    }
}
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...)                                                                    \
    static_assert(HasInstructions(Opcode::name), "the integer instructions of " #name);
#include "vm/Opcodes.def"
#undef KAVRO_OPCODE

} // namespace

Cond Holds(Opcode comparison) {
    switch (comparison) {
    case Opcode::Less: return Cond::l;
    case Opcode::Greater: return Cond::g;
    case Opcode::Le: return Cond::le;
    case Opcode::Ge: return Cond::ge;
    case Opcode::Equal: return Cond::e;
    default: return Cond::ne;
    }
}

void Binary(CX64Emitter& e, Opcode op, Reg left, const COperand& right, Reg scratch,
            CCheckFailure& fail, CCheckFailure& zero) {
    switch (op) {
    case Opcode::Add: Add(e, left, right); return;
    case Opcode::Sub: Sub(e, left, right); return;
    case Opcode::Mul: Mul(e, left, right); return;
    case Opcode::Div: Div(e, right, fail, zero); return;
    case Opcode::And:
    case Opcode::Or: Logic(e, op, left, right, scratch); return;
    default: Compare(e, op, left, right); return;
    }
}

void Remainder(CX64Emitter& e, Reg divisor, CCheckFailure& zero) {
    e.Test32(divisor, divisor);
    zero.If(Cond::e);
    e.MovImm32(Reg::rdx, 0);
    e.Cmp32(divisor, -1);
    const size_t minusOne = e.Jcc(Cond::e);
    e.Cdq();
    e.Idiv32(divisor);
    e.Patch(minusOne, e.Size());
}

void Unary(CX64Emitter& e, Opcode op, Reg to, Reg value) {
    if (op == Opcode::Not) {
        e.Test32(value, value);
        e.Setcc(Cond::e, value);
        e.Movzx8(to, value);
        return;
    }
    e.Neg32(value);
    if (to != value)
        e.Mov32(to, value);
}

} // namespace native
