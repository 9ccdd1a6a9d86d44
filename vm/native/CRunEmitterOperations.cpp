// The operations of a run: on integers in registers, on reals in SSE registers, and on values
// whose tags the code looks at as it runs.
#include "CRunEmitter.h"

#include "NativeCells.h"
#include "NativeIntegers.h"

namespace native {

void CRunEmitter::Unary(Opcode op) {
    const CValueAt v = Slot(Depth() - 1);
    if (op == Opcode::Neg && TakesReals(v, v)) {
        RealNeg();
        return;
    }
    if (op == Opcode::Neg && v.IsUnknownCell()) { // in place, as the template does it
        const Mem cell = Cell(kTop, v.position);
        e.Cmp32(cell, kInteger);
        const size_t real = e.Jcc(::Cond::ne);
        e.Mov32(Reg::rax, PayloadOf(cell));
        native::Unary(e, op, Reg::rax, Reg::rax);
        e.Mov(PayloadOf(cell), Reg::rax);
        const size_t done = e.Jmp();
        e.Patch(real, e.Size());
        e.Cmp32(cell, kReal64);
        BailIf(::Cond::ne);
        NegateInPlace(e, SseWidth::Double, PayloadOf(cell));
        e.Patch(done, e.Size());
        return;
    }
    if (v.kind == CValueAt::Constant) {
        const int32_t n = v.constant;
        Pop();
        CValueAt result;
        result.kind = CValueAt::Constant;
        result.constant = op == Opcode::Not ? (n == 0) : static_cast<int32_t>(0u - uint32_t(n));
        PushValue(result);
        return;
    }
    Fetch(v, Reg::rax);
    Forget(Pop());
    CValueAt result;
    result.kind = CValueAt::Register;
    result.reg = Allocate();
    native::Unary(e, op, result.reg, Reg::rax);
    PushValue(result);
}

void CRunEmitter::Binary(Opcode op) {
    const CValueAt right = Slot(Depth() - 1);
    const CValueAt left = Slot(Depth() - 2);
    if (IsRealBinary(op) && TakesReals(left, right)) {
        RealBinary(op);
        return;
    }
    if (IsRealBinary(op) && SeenAtRunTime(left, right)) {
        DynamicBinary(op);
        return;
    }
    // Every check first: a bail finds nothing changed.
    Fetch(left, Reg::rax);
    const bool constant = right.kind == CValueAt::Constant;
    if (!constant)
        Fetch(right, Reg::r11);
    const COperand operand =
        constant ? COperand::Immediate(right.constant, Reg::r11) : COperand::In(Reg::r11);
    native::Binary(e, op, Reg::rax, operand, Reg::rdx, *this, zero);
    PushInteger(Reg::rax);
}

void CRunEmitter::PushInteger(Reg from) {
    Forget(Pop());
    Forget(Pop());
    CValueAt result;
    result.kind = CValueAt::Register;
    result.reg = Allocate();
    e.Mov32(result.reg, from);
    PushValue(result);
}

void CRunEmitter::RealBinary(Opcode op) {
    // Every check first: a bail finds nothing changed.
    FetchReal(Slot(Depth() - 2), kLeft);
    const CRealOperand right = RealOperandOf(Slot(Depth() - 1)); // known now if it is the same
    if (IsComparison(op)) {
        RealCompare(e, SseWidth::Double, op, kLeft, right, Reg::rax, kScratch, Reg::rdx);
        PushInteger(Reg::rax);
        return;
    }
    RealArithmetic(e, SseWidth::Double, op, kLeft, right, kScratch, *this, zero);
    PushReal(2);
}

void CRunEmitter::PushReal(int32_t operands) {
    for (int32_t k = 0; k < operands; ++k)
        Forget(Pop());
    CValueAt result;
    result.kind = CValueAt::RealRegister;
    result.xmm = AllocateReal();
    e.Movapd(result.xmm, kLeft);
    PushValue(result);
}

// Two integers: the sign of the dividend, 0 for -1; a zero raises the situation. Anything else
// the interpreter's.
void CRunEmitter::Remainder() {
    Fetch(Slot(Depth() - 2), Reg::rax);
    Fetch(Slot(Depth() - 1), Reg::r11);
    native::Remainder(e, Reg::r11, zero);
    PushInteger(Reg::rdx);
}

// As the command's own template does it, on the two cells (a stack cell or a variable's), the
// result into the left one's stack cell.
void CRunEmitter::DynamicBinary(Opcode op) {
    const Mem right = CellOf(Slot(Depth() - 1)), left = CellOf(Slot(Depth() - 2));
    const Mem result = Cell(kTop, Depth() - 2);
    e.Cmp32(right, kInteger);
    const size_t real = e.Jcc(::Cond::ne);
    e.Cmp32(left, kInteger);
    BailIf(::Cond::ne);
    e.Mov32(Reg::rax, PayloadOf(left));
    native::Binary(e, op, Reg::rax, COperand::InMemory(PayloadOf(right), Reg::r11), Reg::rdx, *this,
                   zero);
    SetTag(e, result, kInteger);
    e.Mov(PayloadOf(result), Reg::rax);
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    e.Cmp32(right, kReal64);
    BailIf(::Cond::ne);
    e.Cmp32(left, kReal64);
    BailIf(::Cond::ne);
    e.Movs(SseWidth::Double, kLeft, PayloadOf(left));
    const CRealOperand operand = CRealOperand::InMemory(PayloadOf(right));
    if (IsComparison(op)) {
        RealCompare(e, SseWidth::Double, op, kLeft, operand, Reg::rax, kScratch, Reg::rdx);
        SetTag(e, result, kInteger);
        e.Mov(PayloadOf(result), Reg::rax);
    } else {
        RealArithmetic(e, SseWidth::Double, op, kLeft, operand, kScratch, *this, zero);
        SetTag(e, result, kReal64);
        e.Movs(SseWidth::Double, PayloadOf(result), kLeft);
    }
    e.Patch(done, e.Size());
    Forget(Pop());
    Forget(Pop());
    CValueAt value; // in its stack cell
    value.tag = IsComparison(op) ? CValueAt::Tag::Integer : CValueAt::Tag::Unknown;
    PushValue(value);
}

// The sign flipped as C++ flips it: the sign bit alone, of a NaN too.
void CRunEmitter::RealNeg() {
    FetchReal(Slot(Depth() - 1), kLeft);
    e.MovImm64(Reg::rax, uint64_t{1} << 63);
    e.Movq(kScratch, Reg::rax);
    e.Xorpd(kLeft, kScratch);
    PushReal(1);
}

} // namespace native
