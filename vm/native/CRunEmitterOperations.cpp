// The operations of a run: on integers in registers, on reals in SSE registers, and on values
// whose tags the code looks at as it runs.
#include "CRunEmitter.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "NativeCells.h"
#include "NativeIntegers.h"
#include "vm/Assert.h"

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
    if (op == Opcode::Not && v.kind == CValueAt::Comparison) { // the other way round
        Slot(Depth() - 1).holds = Inverse(v.holds);
        return;
    }
    if (op == Opcode::Not && v.kind != CValueAt::Constant && FeedsCondition(command)) {
        // not x: x = 0, made by the conditional jump
        CValueAt test;
        test.kind = CValueAt::Comparison;
        test.reg = v.kind == CValueAt::Register ? v.reg : Allocate();
        if (v.kind == CValueAt::Register)
            Share(v);
        else
            Fetch(v, test.reg);
        test.other = CValueAt::Other::Constant;
        test.constant = 0;
        test.holds = ::Cond::e;
        Forget(Pop());
        PushValue(test);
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
    if (IsComparison(op) && FeedsCondition(command)) {
        PendingComparison(op, false);
        return;
    }
    const bool constant = right.kind == CValueAt::Constant;
    if (op == Opcode::Div) { // in eax, and edx beside it
        // Every check first: a bail finds nothing changed.
        Fetch(left, Reg::rax);
        if (!constant)
            Fetch(right, Reg::r11);
        const COperand operand =
            constant ? COperand::Immediate(right.constant, Reg::r11) : COperand::In(Reg::r11);
        native::Binary(e, op, Reg::rax, operand, Reg::rdx, *this, zero);
        PushInteger(Reg::rax);
        return;
    }
    // Every check first (the right operand's, then the left one's): the operation itself cannot
    // fail, so a bail finds nothing changed.
    COperand operand = COperand::Immediate(right.constant, Reg::r11);
    if (right.kind == CValueAt::Register) {
        operand = COperand::In(right.reg);
    } else if (!constant) {
        Fetch(right, Reg::r11);
        operand = COperand::In(Reg::r11);
    }
    const Reg to = Destination(left, right, false);
    Fetch(left, to);
    native::Binary(e, op, to, operand, Reg::rdx, *this, zero);
    PushResult(CValueAt::Register, to, Xmm::xmm0);
}

bool CRunEmitter::FeedsCondition(int32_t i) const {
    if (i + 1 < end && code[i + 1].opcode == Opcode::Cond)
        return true;
    return i + 2 < end && code[i + 1].opcode == Opcode::Not && code[i + 2].opcode == Opcode::Cond;
}

// The operands in registers of their own (those that are in one already stay there), the
// comparison left to the conditional jump. Reals compare with ucomisd: Greater and Ge are `a` and
// `ae`, which a NaN fails, and Less and Le the same with the operands swapped.
void CRunEmitter::PendingComparison(Opcode op, bool real) {
    const CValueAt right = Slot(Depth() - 1);
    const CValueAt left = Slot(Depth() - 2);
    CValueAt test;
    test.kind = CValueAt::Comparison;
    test.realComparison = real;
    if (real) {
        const bool swapped = op == Opcode::Less || op == Opcode::Le;
        const CValueAt& first = swapped ? right : left;
        const CValueAt& second = swapped ? left : right;
        const auto held = [this](const CValueAt& v) {
            if (v.kind == CValueAt::RealRegister) {
                Share(v);
                return v.xmm;
            }
            const Xmm x = AllocateReal();
            FetchReal(v, x);
            return x;
        };
        test.xmm = held(first);
        test.other = CValueAt::Other::RealRegister;
        test.otherXmm = held(second);
        test.holds = op == Opcode::Greater || op == Opcode::Less ? ::Cond::a : ::Cond::ae;
    } else {
        if (right.kind == CValueAt::Constant) {
            test.other = CValueAt::Other::Constant;
            test.constant = right.constant;
        } else if (right.kind == CValueAt::Register) {
            test.other = CValueAt::Other::Register;
            test.otherReg = right.reg;
            Share(right);
        } else {
            test.other = CValueAt::Other::Register;
            test.otherReg = Allocate();
            Fetch(right, test.otherReg);
        }
        if (left.kind == CValueAt::Register) {
            test.reg = left.reg;
            Share(left);
        } else {
            test.reg = Allocate();
            Fetch(left, test.reg);
        }
        test.holds = Holds(op);
    }
    Forget(Pop());
    Forget(Pop());
    PushValue(test);
}

::Cond CRunEmitter::MakeComparison(const CValueAt& v) {
    return EmitComparison(e, v);
}

Reg CRunEmitter::Destination(const CValueAt& left, const CValueAt& right, bool mayFail) {
    const auto isRight = [&right](Reg r) {
        return right.kind == CValueAt::Register && right.reg == r;
    };
    if (left.kind == CValueAt::Register && uses[static_cast<size_t>(left.reg)] == 1 &&
        !isRight(left.reg))
        return left.reg;
    if (const CLoopCell* home = StoreNext(); home != nullptr && !home->real && !mayFail) {
        const bool leftThere = left.kind == CValueAt::Register && left.reg == home->reg;
        const int others = uses[static_cast<size_t>(home->reg)] - 1 - (leftThere ? 1 : 0);
        if (others == 0 && !isRight(home->reg))
            return home->reg;
    }
    return Temporary();
}

Xmm CRunEmitter::RealDestination(const CValueAt& left, const CValueAt& right, bool mayFail) {
    const auto isRight = [&right](Xmm x) {
        return right.kind == CValueAt::RealRegister && right.xmm == x;
    };
    if (left.kind == CValueAt::RealRegister && realUses[static_cast<size_t>(left.xmm)] == 1 &&
        !isRight(left.xmm))
        return left.xmm;
    if (const CLoopCell* home = StoreNext(); home != nullptr && home->real && !mayFail) {
        const bool leftThere = left.kind == CValueAt::RealRegister && left.xmm == home->xmm;
        const int others = realUses[static_cast<size_t>(home->xmm)] - 1 - (leftThere ? 1 : 0);
        if (others == 0 && !isRight(home->xmm))
            return home->xmm;
    }
    for (Xmm x :
         {Xmm::xmm0, Xmm::xmm1, Xmm::xmm2, Xmm::xmm3, Xmm::xmm4, Xmm::xmm5, Xmm::xmm6, Xmm::xmm7})
        if (realUses[static_cast<size_t>(x)] == 0)
            return x;
    KAVRO_ASSERT(!"a free SSE register: Prepare keeps two");
    return kScratch;
}

const CLoopCell* CRunEmitter::StoreNext() const {
    const int32_t next = command + 1;
    if (loop == nullptr || next >= end || code[next].opcode != Opcode::Store ||
        code[next].operand.GetType() != ValueType::Reference)
        return nullptr;
    return Homed(code[next].operand.Number());
}

void CRunEmitter::PushResult(CValueAt::Kind kind, Reg reg, Xmm xmm) {
    Forget(Pop());
    Forget(Pop());
    CValueAt result;
    result.kind = kind;
    result.reg = reg;
    result.xmm = xmm;
    Share(result);
    PushValue(result);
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
    const bool ordered = op != Opcode::Equal && op != Opcode::Ne; // one condition holds them
    if (IsComparison(op) && ordered && FeedsCondition(command)) {
        PendingComparison(op, true);
        return;
    }
    if (IsComparison(op)) {
        // Every check first: a bail finds nothing changed.
        FetchReal(Slot(Depth() - 2), kLeft);
        const CRealOperand right = RealOperandOf(Slot(Depth() - 1)); // known now if the same
        RealCompare(e, SseWidth::Double, op, kLeft, right, Reg::rax, kScratch, Reg::rdx);
        PushInteger(Reg::rax);
        return;
    }
    // Every check first, the right operand's, then the left one's; a division checks its
    // divisor before it writes.
    const CValueAt left = Slot(Depth() - 2);
    const CValueAt rightValue = Slot(Depth() - 1);
    const CRealOperand right = RealOperandOf(rightValue);
    const Xmm to = RealDestination(left, rightValue, op == Opcode::Div);
    FetchReal(Slot(Depth() - 2), to); // known now if it is the same
    RealArithmetic(e, SseWidth::Double, op, to, right, kScratch, *this, zero);
    PushResult(CValueAt::RealRegister, Reg::rax, to);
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

void CRunEmitter::InlineCall(const CVMCommand& c) {
    switch (InlineCallOf(c)) {
    case CInlineCall::Remainder: Remainder(); return;
    case CInlineCall::ToReal: ToReal(); return;
    case CInlineCall::OfNumber: OfNumber(*c.operand.SystemFunction()); return;
    case CInlineCall::None: break;
    }
    KAVRO_ASSERT(!"a run holds only the calls it does inline (CStraightRuns)");
}

void CRunEmitter::NumberInto(const CValueAt& v, Xmm to) {
    switch (v.kind) {
    case CValueAt::RealRegister:
        if (v.xmm != to)
            e.Movapd(to, v.xmm);
        return;
    case CValueAt::Constant:
        e.MovImm64(Reg::rax, std::bit_cast<uint64_t>(static_cast<double>(v.constant)));
        e.Movq(to, Reg::rax);
        return;
    case CValueAt::Register: e.Cvtsi2sd(to, v.reg); return;
    case CValueAt::Comparison:
        Fetch(v, Reg::rax);
        e.Cvtsi2sd(to, Reg::rax);
        return;
    case CValueAt::Cell:
    case CValueAt::CellCopy: break;
    }
    const Mem cell = CellOf(v);
    if (v.tag == CValueAt::Tag::Real64) {
        e.Movs(SseWidth::Double, to, PayloadOf(cell));
        return;
    }
    size_t done = 0;
    if (v.tag == CValueAt::Tag::Unknown) {
        e.Cmp32(cell, kReal64);
        const size_t integer = e.Jcc(::Cond::ne);
        e.Movs(SseWidth::Double, to, PayloadOf(cell));
        done = e.Jmp();
        e.Patch(integer, e.Size());
        e.Cmp32(cell, kInteger);
        BailIf(::Cond::ne);
    }
    e.Mov32(Reg::rax, PayloadOf(cell));
    e.Cvtsi2sd(to, Reg::rax);
    if (done != 0)
        e.Patch(done, e.Size());
}

// [x] -> x as a real: an integer converted, a real kept; anything else the interpreter's.
void CRunEmitter::ToReal() {
    const CValueAt v = Slot(Depth() - 1);
    if (v.IsReal())
        return;
    NumberInto(v, kLeft);
    PushReal(1);
}

// [x, 1] -> f(x), x a number; outside the function's domain the interpreter raises what the
// handler raises. The square root is the processor's; the others are called, the result
// written over x's cell and taken from there.
void CRunEmitter::OfNumber(const CSystemFunction& f) {
    const int32_t p = Depth() - 2;
    NumberInto(Slot(p), kLeft);
    if (f.inlined == CSystemFunction::Inline::SquareRoot) {
        e.Arith(SseWidth::Double, SseOp::Sqrt, kLeft, kLeft);
        PushReal(2);
        return;
    }
    const CKept kept = KeepLive();
    e.Movapd(Xmm::xmm0, kLeft);
    e.Lea(Reg::rdi, Payload(kTop, p)); // untouched when the function refuses x
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(f.ofNumber));
    e.Call(Reg::rax);
    e.Movzx8(Reg::rax, Reg::rax);
    RestoreLive(kept);
    e.Test32(Reg::rax, Reg::rax);
    BailIf(::Cond::e);
    e.Movs(SseWidth::Double, kLeft, Payload(kTop, p));
    PushReal(2);
}

CRunEmitter::CKept CRunEmitter::KeepLive() {
    constexpr Reg kCalleeSaved[] = {Reg::rbx, Reg::rbp, Reg::r12, Reg::r13, Reg::r14, Reg::r15};
    CKept kept;
    for (int r = 0; r < 16; ++r) {
        const Reg reg = static_cast<Reg>(r);
        if (uses[r] > 0 && std::find(std::begin(kCalleeSaved), std::end(kCalleeSaved), reg) ==
                               std::end(kCalleeSaved))
            kept.regs.push_back(reg);
        if (realUses[r] > 0)
            kept.xmms.push_back(static_cast<Xmm>(r));
    }
    const auto slots = static_cast<int32_t>(kept.regs.size() + kept.xmms.size());
    kept.bytes = (slots * 8 + 15) / 16 * 16; // the stack stays 16-byte aligned for the call
    if (kept.bytes == 0)
        return kept;
    e.Sub(Reg::rsp, kept.bytes);
    int32_t at = 0;
    for (Reg r : kept.regs)
        e.Mov(At(Reg::rsp, 8 * at++), r);
    for (Xmm x : kept.xmms)
        e.Movs(SseWidth::Double, At(Reg::rsp, 8 * at++), x);
    return kept;
}

void CRunEmitter::RestoreLive(const CKept& kept) {
    if (kept.bytes == 0)
        return;
    int32_t at = 0;
    for (Reg r : kept.regs)
        e.Mov(r, At(Reg::rsp, 8 * at++));
    for (Xmm x : kept.xmms)
        e.Movs(SseWidth::Double, x, At(Reg::rsp, 8 * at++));
    e.Add(Reg::rsp, kept.bytes);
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
