#include "CCommandTemplates.h"

#include "NativeCells.h"
#include "NativeFrames.h"
#include "NativeIntegers.h"
#include "NativeReals.h"
#include "vm/CFrameRecord.h"
#include "vm/Interpreter.h"

namespace native {

namespace {

// A memory cell's reference.
bool IsCell(const CValue& operand) {
    return operand.GetType() == ValueType::Reference &&
           InBounds(operand.Number(), CVirtualMachine::kCells);
}

} // namespace

void CCommandTemplates::Emit(int32_t i) {
    command = i;
    if (!Template(code[i]))
        stubs.Interpret(i);
}

bool CCommandTemplates::Template(const CVMCommand& c) {
    const CValue& operand = c.operand;
    switch (c.opcode) {
#define KAVRO_TEMPLATE_Own(name) name(operand)
#define KAVRO_TEMPLATE_NumericBinary(name) NumericBinary(Opcode::name)
#define KAVRO_TEMPLATE_IntegerBinary(name) IntegerBinary(Opcode::name)
#define KAVRO_TEMPLATE_IntegerUnary(name) IntegerUnary(Opcode::name)
#define KAVRO_TEMPLATE_None(name) false
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt, kind, leaves, templ, meaning)    \
    case Opcode::name:                                                                             \
        return KAVRO_TEMPLATE_##templ(name);
#include "vm/Opcodes.def"
#undef KAVRO_OPCODE
#undef KAVRO_TEMPLATE_Own
#undef KAVRO_TEMPLATE_NumericBinary
#undef KAVRO_TEMPLATE_IntegerBinary
#undef KAVRO_TEMPLATE_IntegerUnary
#undef KAVRO_TEMPLATE_None
    }
    return false; // an opcode outside the table, which the interpreter refuses
}

// --- the commands ---

bool CCommandTemplates::End(const CValue&) {
    e.Mov32Imm(At(kContext, kExecutingAt), command);
    e.MovImm32(Reg::rax, CNativeCode::kEnd);
    e.JmpTo(stubs.Exit());
    return true;
}

bool CCommandTemplates::Push(const CValue& operand) {
    if (!ConstantPushable(operand))
        return false;
    PushConstant(operand);
    return true;
}

bool CCommandTemplates::Load(const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference:
        if (!IsCell(operand))
            return false; // the interpreter reports it
        LoadCell(operand.Number());
        return true;
    case ValueType::Parameter: LoadParameter(operand.Number()); return true;
    default: return Push(operand);
    }
}

bool CCommandTemplates::Store(const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference:
        if (!IsCell(operand))
            return false;
        StoreCell(operand.Number());
        return true;
    case ValueType::Parameter: StoreParameter(operand.Number()); return true;
    default: Drop(); return true;
    }
}

bool CCommandTemplates::Call(const CValue& operand) {
    if (operand.GetType() == ValueType::SystemFunction) {
        const CSystemFunction* f = operand.SystemFunction();
        if (f != nullptr && f->inlined == CSystemFunction::Inline::ToReal) {
            ToReal();
            return true;
        }
        if (f != nullptr && f->inlined == CSystemFunction::Inline::Remainder) {
            Remainder(f->ofReals);
            return true;
        }
        if (f != nullptr && f->ofNumber != nullptr)
            CallOfNumber(*f);
        else
            stubs.Interpret(command, &CVirtualMachine::NativeCallSystem);
        return true;
    }
    if (!InCode(operand, ValueType::Function))
        return false; // a system function, or an operand the compiler never makes
    CallFunction(operand.Number());
    return true;
}

bool CCommandTemplates::Jump(const CValue& operand) {
    if (!InCode(operand, ValueType::Label))
        return false;
    stubs.JumpTo(command, operand.Number());
    return true;
}

bool CCommandTemplates::Cond(const CValue& operand) {
    if (!InCode(operand, ValueType::Label))
        return false;
    EnsureDepth(StackEffect(Opcode::Cond).reads);
    IsInteger(Cell(kTop, -1));
    e.Sub(kTop, kCell);
    e.Mov32(Reg::rax, Payload(kTop, 0));
    e.Test32(Reg::rax, Reg::rax);
    stubs.ToCommand(e.Jcc(Cond::e), command + 1);
    stubs.JumpTo(command, operand.Number());
    return true;
}

// The count on the stack is the routine's own (the operand) unless something is amiss: then the
// slow way. The result goes where the first argument was.
bool CCommandTemplates::Ret(const CValue&) {
    const int32_t n = ReturnCount(code[command]);
    if (n < 0)
        return false;
    EnsureDepth(StackEffect(Opcode::Ret).reads + n);
    ReturnChecks(e, 0, n, *this);
    ReleaseArguments(e, stubs, 0, n);
    Move(e, Cell(kTop, CFrameRecord::FirstArgumentAtReturn(n)),
         Cell(kTop, CFrameRecord::kResultAtReturn), Reg::rsi, Reg::rdi);
    ReturnJump(e, 0, n, command, stubs.ReturnTo());
    return true;
}

bool CCommandTemplates::Double(const CValue&) {
    EnsureDepth(StackEffect(Opcode::Double).reads);
    EnsureRoom();
    Copy(e, Cell(kTop, 0), Cell(kTop, -1), Reg::rax, Reg::rdx);
    e.Add(kTop, kCell);
    return true;
}

bool CCommandTemplates::LoadArr(const CValue&) {
    EnsureDepth(1); // the array
    e.Cmp32(Cell(kTop, -1), kArray);
    If(Cond::ne);
    FindElement(Opcode::LoadArr);
    FirstIndex(Opcode::LoadArr); // where the element goes, an array with the stack's reference
    Copy(e, Cell(Reg::rdx, 0), Cell(Reg::rax, 0), Reg::rsi, Reg::rdi);
    TakeArray();
    e.Lea(kTop, Cell(Reg::rdx, 1));
    ReleaseArray();
    return true;
}

bool CCommandTemplates::StoreArr(const CValue&) {
    EnsureDepth(StackEffect(Opcode::StoreArr).reads);
    e.Cmp32(Cell(kTop, -1), kArray);
    If(Cond::ne);
    FindElement(Opcode::StoreArr);
    e.Cmp32(Cell(Reg::rax, 0), kArray); // the element's old array needs a release
    If(Cond::e);
    e.Cmp32(Cell(kTop, -2), kArray); // an array goes into the array: it says so
    const size_t notArray = e.Jcc(Cond::ne);
    e.Mov(Reg::rcx, Payload(kTop, -1));
    e.Mov32Imm(ArrayField(Reg::rcx, &CVMArray::HoldsArraysOffset), 1);
    e.Patch(notArray, e.Size());
    Move(e, Cell(Reg::rax, 0), Cell(kTop, -2), Reg::rsi, Reg::rdi);
    SetTag(e, Cell(kTop, -2), kEmpty32);
    FirstIndex(Opcode::StoreArr);
    TakeArray();
    e.Mov(kTop, Reg::rdx);
    ReleaseArray();
    return true;
}

bool CCommandTemplates::Assert(const CValue& operand) {
    if (operand.GetType() != ValueType::Integer)
        return false;
    EnsureDepth(StackEffect(Opcode::Assert).reads);
    const int32_t count = CFrameRecord::AtEntry(CFrameRecord::kCount);
    IsInteger(Cell(kTop, count));
    e.Cmp32(Payload(kTop, count), operand.Number());
    If(Cond::ne);
    return true;
}

bool CCommandTemplates::Neg(const CValue&) {
    EnsureDepth(StackEffect(Opcode::Neg).reads);
    e.Cmp32(Cell(kTop, -1), kInteger);
    const size_t real = e.Jcc(Cond::ne);
    IntegerOperation(Opcode::Neg);
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    for (const SseWidth w : {SseWidth::Double, SseWidth::Single}) {
        e.Cmp32(Cell(kTop, -1), RealTag(w));
        const size_t other = e.Jcc(Cond::ne);
        NegateInPlace(e, w, Payload(kTop, -1));
        stubs.ToCommand(e.Jmp(), command + 1);
        e.Patch(other, e.Size());
    }
    stubs.ToSlowPath(e.Jmp(), command);
    e.Patch(done, e.Size());
    return true;
}

// --- pieces of the templates ---

void CCommandTemplates::PushConstant(const CValue& value) {
    EnsureRoom();
    StoreConstant(e, Cell(kTop, 0), value);
    e.Add(kTop, kCell);
}

void CCommandTemplates::LoadCell(int32_t m) {
    EnsureRoom();
    Copy(e, Cell(kTop, 0), Cell(kMemory, m), Reg::rax, Reg::rdx);
    e.Add(kTop, kCell);
}

void CCommandTemplates::LoadParameter(int32_t index) {
    ParameterCell(e, index, kTop, *this);
    EnsureRoom();
    e.Mov(Reg::rsi, Reg::rax);
    Copy(e, Cell(kTop, 0), Cell(Reg::rsi, 0), Reg::rax, Reg::rdx);
    e.Add(kTop, kCell);
}

void CCommandTemplates::StoreCell(int32_t m) {
    const Mem cell = Cell(kMemory, m);
    EnsureDepth(StackEffect(Opcode::Store).reads);
    e.Cmp32(cell, kArray);
    If(Cond::e);
    e.Sub(kTop, kCell);
    Move(e, cell, Cell(kTop, 0), Reg::rax, Reg::rdx);
    SetTag(e, Cell(kTop, 0), kEmpty32); // moved out
}

void CCommandTemplates::StoreParameter(int32_t index) {
    EnsureDepth(StackEffect(Opcode::Store).reads);
    e.Lea(Reg::rcx, Cell(kTop, -1));
    ParameterCell(e, index, Reg::rcx, *this); // against the lowered count
    e.Cmp32(Cell(Reg::rax, 0), kArray);
    If(Cond::e);
    e.Mov(kTop, Reg::rcx);
    Move(e, Cell(Reg::rax, 0), Cell(kTop, 0), Reg::rdx, Reg::rsi);
    SetTag(e, Cell(kTop, 0), kEmpty32);
}

// A store of no variable drops the value; an array would need a release: the slow way.
void CCommandTemplates::Drop() {
    EnsureDepth(StackEffect(Opcode::Store).reads);
    e.Cmp32(Cell(kTop, -1), kArray);
    If(Cond::e);
    e.Sub(kTop, kCell);
}

// The frame record completed above the count, and to the routine without a look at the state: a
// call cannot repeat by itself (see the stubs).
void CCommandTemplates::CallFunction(int32_t target) {
    const int32_t count = CFrameRecord::AtCall(CFrameRecord::kCount);
    const int32_t callerFrame = CFrameRecord::AtCall(CFrameRecord::kCallerFrame);
    const int32_t returnLabel = CFrameRecord::AtCall(CFrameRecord::kReturnLabel);
    e.Lea(Reg::rax, Cell(kTop, CFrameRecord::kPushedByCall - 1)); // both pushes fit
    e.Cmp(Reg::rax, kLimit);
    If(Cond::ae);
    EnsureDepth(1); // the argument count below them
    IsInteger(Cell(kTop, count));
    SetTag(e, Cell(kTop, callerFrame), kInteger);
    e.Mov(Payload(kTop, callerFrame), kFrame);
    SetTag(e, Cell(kTop, returnLabel), kLabel);
    e.Mov64Imm(Payload(kTop, returnLabel), command + 1);
    // frame = the count after the pushes - n - the record, wrapping like the machine's integers
    e.Mov(Reg::rcx, kTop);
    e.Sub(Reg::rcx, kStack);
    e.Sar(Reg::rcx, 4);
    e.Mov32(Reg::rax, Payload(kTop, count));
    e.Sub32(Reg::rcx, Reg::rax);
    e.Sub(Reg::rcx, CFrameRecord::kCells - CFrameRecord::kPushedByCall);
    e.Mov32(kFrame, Reg::rcx);
    e.Add(kTop, CFrameRecord::kPushedByCall * kCell);
    stubs.ToCommand(e.Jmp(), target);
}

// [x, 1] -> f(x): an integer or a Real64 argument converted as AsNumber does; the rest, and a
// value outside the domain, the interpreter's.
void CCommandTemplates::CallOfNumber(const CSystemFunction& f) {
    EnsureDepth(2);
    IsInteger(Cell(kTop, -1));
    e.Cmp32(Payload(kTop, -1), 1);
    If(Cond::ne);
    e.Cmp32(Cell(kTop, -2), kReal64);
    const size_t integer = e.Jcc(Cond::ne);
    e.Movs(SseWidth::Double, Xmm::xmm0, Payload(kTop, -2));
    const size_t converted = e.Jmp();
    e.Patch(integer, e.Size());
    IsInteger(Cell(kTop, -2));
    e.Mov32(Reg::rax, Payload(kTop, -2));
    e.Cvtsi2sd(Xmm::xmm0, Reg::rax);
    e.Patch(converted, e.Size());
    if (f.inlined == CSystemFunction::Inline::SquareRoot) {
        e.Arith(SseWidth::Double, SseOp::Sqrt, Xmm::xmm0, Xmm::xmm0);
        e.Movs(SseWidth::Double, Payload(kTop, -2), Xmm::xmm0);
    } else {
        e.Lea(Reg::rdi, Payload(kTop, -2)); // the result over the argument
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(f.ofNumber));
        e.Call(Reg::rax);
        e.Movzx8(Reg::rax, Reg::rax);
        e.Test32(Reg::rax, Reg::rax);
        If(Cond::e);
    }
    SetTag(e, Cell(kTop, -2), kReal64);
    e.Sub(kTop, kCell);
}

// An integer on top becomes a Real64 (then its payload's upper half is zero, as a new value's
// is); a real stays; anything else is the interpreter's.
void CCommandTemplates::ToReal() {
    EnsureDepth(1);
    e.Cmp32(Cell(kTop, -1), kInteger);
    const size_t real = e.Jcc(Cond::ne);
    e.Mov32(Reg::rax, Payload(kTop, -1));
    e.Cvtsi2sd(Xmm::xmm0, Reg::rax);
    SetTag(e, Cell(kTop, -1), kReal64);
    e.Movs(SseWidth::Double, Payload(kTop, -1), Xmm::xmm0);
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    e.Cmp32(Cell(kTop, -1), kReal64);
    const size_t real64 = e.Jcc(Cond::e);
    e.Cmp32(Cell(kTop, -1), kReal32);
    If(Cond::ne);
    e.Patch(real64, e.Size());
    e.Patch(done, e.Size());
}

// [a, b] -> a остат b for two integers (the sign of the dividend; -1 gives 0) or two Real64s
// (fmod); a zero b raises the situation as the handler does, after popping b; the rest is the
// interpreter's.
void CCommandTemplates::Remainder(RealsFunction ofReals) {
    EnsureDepth(2);
    e.Cmp32(Cell(kTop, -1), kInteger);
    const size_t real = e.Jcc(Cond::ne);
    IsInteger(Cell(kTop, -2));
    e.Mov32(Reg::rcx, Payload(kTop, -1));
    e.Mov32(Reg::rax, Payload(kTop, -2));
    native::Remainder(e, Reg::rcx, zero);
    e.Mov(Payload(kTop, -2), Reg::rdx);
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    e.Cmp32(Cell(kTop, -1), kReal64);
    If(Cond::ne);
    e.Cmp32(Cell(kTop, -2), kReal64);
    If(Cond::ne);
    e.Xorpd(Xmm::xmm1, Xmm::xmm1);
    e.Ucomis(SseWidth::Double, Xmm::xmm1, Payload(kTop, -1));
    const size_t notZero = e.Jcc(Cond::p); // a NaN divides
    zero.If(Cond::e);
    e.Patch(notZero, e.Size());
    e.Movs(SseWidth::Double, Xmm::xmm0, Payload(kTop, -2));
    e.Movs(SseWidth::Double, Xmm::xmm1, Payload(kTop, -1));
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(ofReals));
    e.Call(Reg::rax);
    e.Movs(SseWidth::Double, Payload(kTop, -2), Xmm::xmm0);
    e.Patch(done, e.Size());
    e.Sub(kTop, kCell);
}

// Results go back as whole words: an integer's upper half stays zero.
bool CCommandTemplates::IntegerBinary(Opcode op) {
    EnsureDepth(StackEffect(op).reads);
    IsInteger(Cell(kTop, -1));
    IsInteger(Cell(kTop, -2));
    IntegerOperation(op, Payload(kTop, -1));
    return true;
}

bool CCommandTemplates::IntegerUnary(Opcode op) {
    EnsureDepth(StackEffect(op).reads);
    IsInteger(Cell(kTop, -1));
    IntegerOperation(op);
    return true;
}

void CCommandTemplates::IntegerOperation(Opcode op) {
    e.Mov32(Reg::rax, Payload(kTop, -1));
    native::Unary(e, op, Reg::rax, Reg::rax);
    e.Mov(Payload(kTop, -1), Reg::rax);
}

// Two integers, or two reals of one width; any other pair the interpreter's.
bool CCommandTemplates::NumericBinary(Opcode op) {
    EnsureDepth(StackEffect(op).reads);
    e.Cmp32(Cell(kTop, -1), kInteger);
    const size_t real = e.Jcc(Cond::ne);
    IsInteger(Cell(kTop, -2));
    IntegerOperation(op, Payload(kTop, -1));
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    for (const SseWidth w : {SseWidth::Double, SseWidth::Single}) {
        e.Cmp32(Cell(kTop, -1), RealTag(w));
        const size_t other = e.Jcc(Cond::ne);
        e.Cmp32(Cell(kTop, -2), RealTag(w));
        If(Cond::ne);
        RealOperation(w, op);
        stubs.ToCommand(e.Jmp(), command + 1);
        e.Patch(other, e.Size());
    }
    stubs.ToSlowPath(e.Jmp(), command);
    e.Patch(done, e.Size());
    return true;
}

void CCommandTemplates::IntegerOperation(Opcode op, Mem right) {
    e.Mov32(Reg::rax, Payload(kTop, -2));
    native::Binary(e, op, Reg::rax, COperand::InMemory(right, Reg::rcx), Reg::rcx, *this, zero);
    e.Mov(Payload(kTop, -2), Reg::rax);
    e.Sub(kTop, kCell);
}

void CCommandTemplates::RealOperation(SseWidth w, Opcode op) {
    const CRealOperand right = CRealOperand::InMemory(Payload(kTop, -1));
    e.Movs(w, Xmm::xmm0, Payload(kTop, -2));
    if (IsComparison(op)) {
        RealCompare(e, w, op, Xmm::xmm0, right, Reg::rax, Xmm::xmm1, Reg::rcx);
        SetTag(e, Cell(kTop, -2), kInteger);
        e.Mov(Payload(kTop, -2), Reg::rax);
    } else {
        RealArithmetic(e, w, op, Xmm::xmm0, right, Xmm::xmm1, *this, zero);
        e.Movs(w, Payload(kTop, -2), Xmm::xmm0);
    }
    e.Sub(kTop, kCell);
}

// One index into one dimension is found here, the rest by NativeElement; anything amiss goes the
// slow way.
void CCommandTemplates::FindElement(Opcode indexing) {
    const CStackEffect& effect = StackEffect(indexing);
    const int32_t countCell = -1 - effect.countAt;
    e.Mov(Reg::rcx, Payload(kTop, -1));
    e.Cmp32(ArrayField(Reg::rcx, &CVMArray::DimCountOffset), 1);
    const size_t general = e.Jcc(Cond::ne);
    EnsureDepth(effect.reads + 1); // and one index
    IsInteger(Cell(kTop, countCell));
    e.Cmp32(Payload(kTop, countCell), 1);
    If(Cond::ne);
    IsInteger(Cell(kTop, countCell - 1));
    e.Mov32(Reg::rax, Payload(kTop, countCell - 1));
    e.Mov(Reg::rdx, ArrayField(Reg::rcx, &CVMArray::DimsOffset));
    e.Cmp32(Reg::rax, At(Reg::rdx, 0));
    If(Cond::ae); // a negative index too
    e.Shl(Reg::rax, 4);
    e.Add(Reg::rax, ArrayField(Reg::rcx, &CVMArray::ElementsOffset));
    const size_t found = e.Jmp();
    e.Patch(general, e.Size());
    e.Mov(Reg::rdi, Reg::rcx);
    e.Lea(Reg::rsi, Cell(kTop, countCell));
    e.Mov(Reg::rdx, kStack);
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeElement));
    e.Call(Reg::rax);
    e.Test(Reg::rax, Reg::rax);
    If(Cond::e);
    e.Patch(found, e.Size());
}

void CCommandTemplates::FirstIndex(Opcode indexing) {
    const int32_t countCell = -1 - StackEffect(indexing).countAt;
    e.Movsxd(Reg::rcx, Payload(kTop, countCell));
    e.Shl(Reg::rcx, 4);
    e.Lea(Reg::rdx, Cell(kTop, countCell));
    e.Sub(Reg::rdx, Reg::rcx);
}

void CCommandTemplates::TakeArray() {
    e.Mov(Reg::rcx, Payload(kTop, -1));
    SetTag(e, Cell(kTop, -1), kEmpty32);
}

void CCommandTemplates::ReleaseArray() {
    const Mem references = ArrayField(Reg::rcx, &CVMArray::ReferenceCountOffset);
    e.Cmp64(references, 1);
    stubs.ToRelease(e.Jcc(Cond::e), command);
    e.Dec64(references);
}

// --- the checks ---

bool CCommandTemplates::InCode(const CValue& operand, ValueType tag) const {
    return operand.GetType() == tag && InBounds(operand.Number(), count);
}

void CCommandTemplates::If(::Cond c) {
    stubs.ToSlowPath(e.Jcc(c), command);
}

void CCommandTemplates::EnsureDepth(int32_t values) {
    if (values == 1) { // not empty: one comparison
        e.Cmp(kTop, kStack);
        If(Cond::e);
        return;
    }
    e.Lea(Reg::rax, Cell(kStack, values));
    e.Cmp(kTop, Reg::rax);
    If(Cond::b);
}

void CCommandTemplates::EnsureRoom() {
    e.Cmp(kTop, kLimit);
    If(Cond::e);
}

void CCommandTemplates::IsInteger(Mem cell) {
    e.Cmp32(cell, kInteger);
    If(Cond::ne);
}

} // namespace native
