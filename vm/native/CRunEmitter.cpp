#include "CRunEmitter.h"

#include "NativeCells.h"
#include "NativeFrames.h"
#include "NativeIntegers.h"
#include "vm/CFrameRecord.h"

namespace native {

namespace {

// The registers the values may take; rax, rdx, r11, xmm14 and xmm15 stay free for the commands'
// own use.
constexpr Reg kPool[] = {Reg::rcx, Reg::rsi, Reg::rdi, Reg::r8, Reg::r9, Reg::r10};
constexpr Xmm kRealPool[] = {Xmm::xmm0, Xmm::xmm1, Xmm::xmm2, Xmm::xmm3,
                             Xmm::xmm4, Xmm::xmm5, Xmm::xmm6, Xmm::xmm7};
constexpr Xmm kLeft = Xmm::xmm14, kScratch = Xmm::xmm15;

// Whether the commands push a real constant or read a variable guessed real.
bool WorksWithReals(const CVMCommand* code, const CCellKinds& kinds, int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) {
        const CValue& operand = code[i].operand;
        const bool pushes = code[i].opcode == Opcode::Push || code[i].opcode == Opcode::Load;
        if (pushes && (operand.GetType() == ValueType::Real64 ||
                       (operand.GetType() == ValueType::Reference && kinds.Real(operand.Number()))))
            return true;
    }
    return false;
}

bool IsReal(const CRunEmitter::CValueAt& v) {
    return v.kind == CRunEmitter::CValueAt::RealRegister || v.real;
}
bool IsInteger(const CRunEmitter::CValueAt& v) {
    return v.kind == CRunEmitter::CValueAt::Constant || v.kind == CRunEmitter::CValueAt::Register ||
           v.integer;
}
// In its stack cell with a tag that only the running code sees.
bool IsUnknownCell(const CRunEmitter::CValueAt& v) {
    return v.kind == CRunEmitter::CValueAt::Cell && !v.integer && !v.real;
}

} // namespace

void EmitRuns(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
              const CStraightRuns& runs, const CCellKinds& kinds,
              const std::vector<CRunEntry>& runEntries, std::vector<size_t>& entries) {
    std::vector<CRunEmitter::CBail> bails;
    for (const CRunEntry& entry : runEntries) {
        e.Patch(entry.jump, e.Size());
        entries[static_cast<size_t>(entry.first)] = e.Size();
        CRunEmitter(e, stubs, code, runs, kinds, entry.first, bails).Emit(entry.jump + 4);
    }
    for (const CRunEmitter::CBail& b : bails)
        CRunEmitter::EmitBail(e, stubs, b);
}

CRunEmitter::CRunEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                         const CStraightRuns& runs, const CCellKinds& kinds, int32_t first,
                         std::vector<CBail>& bails)
    : e(e), stubs(stubs), code(code), runs(runs), kinds(kinds), first(first), end(runs.End(first)),
      realRun(WorksWithReals(code, kinds, first, end)), bails(bails) {}

void CRunEmitter::Emit(size_t ownCode) {
    const CRunShape shape = runs.Shape(first);
    if (shape.lowest < 0) {
        e.Lea(Reg::rax, Cell(kStack, -shape.lowest));
        e.Cmp(kTop, Reg::rax);
        e.JccTo(::Cond::b, ownCode);
    }
    if (shape.highest >= 0) {
        e.Lea(Reg::rax, Cell(kTop, shape.highest));
        e.Cmp(Reg::rax, kLimit);
        e.JccTo(::Cond::ae, ownCode);
    }
    for (int32_t i = first; i < end; ++i)
        Command(i);
    if (!MayLeave(code[end - 1].opcode)) {
        Leave();
        stubs.ToCommand(e.Jmp(), end);
    }
}

void CRunEmitter::EmitBail(CX64Emitter& e, CNativeStubs& stubs, const CBail& bail) {
    e.Patch(bail.at, e.Size());
    Materialize(e, bail.values);
    e.Lea(kTop, Cell(kTop, bail.depth));
    if (bail.divisionByZero)
        stubs.ToDivisionByZero(e.Jmp(), bail.command);
    else
        stubs.ToSlowPath(e.Jmp(), bail.command);
}

void CRunEmitter::Command(int32_t i) {
    Prepare(i);
    const CVMCommand& c = code[i];
    const CValue& operand = c.operand;
    const CEffect& effect = runs.Effect(i);
    switch (c.opcode) {
    case Opcode::Push: Push(operand); return;
    case Opcode::Load: Load(operand); return;
    case Opcode::Store: Store(operand); return;
    case Opcode::Jump: Jump(i); return;
    case Opcode::Cond: Cond(i); return;
    case Opcode::Ret: Ret(i); return;
    case Opcode::Double: Double(); return;
    case Opcode::Assert: Assert(operand.Number()); return;
    case Opcode::LoadArr: LoadArr(i, effect.pops - StackEffect(Opcode::LoadArr).pops); return;
    case Opcode::StoreArr: StoreArr(effect.pops - StackEffect(Opcode::StoreArr).pops); return;
    case Opcode::Not:
    case Opcode::Neg: Unary(c.opcode); return;
    case Opcode::Call: Remainder(); return; // the one call a run holds
    default: Binary(c.opcode); return;
    }
}

// --- the commands ---

void CRunEmitter::Push(const CValue& value) {
    CValueAt v;
    if (value.GetType() == ValueType::Integer) {
        v.kind = CValueAt::Constant;
        v.constant = value.Number();
        PushValue(v);
        return;
    }
    // Any other constant goes to its cell now (it is no array: the runs see to that).
    StoreConstant(e, Cell(kTop, Depth()), value);
    v.real = value.GetType() == ValueType::Real64;
    PushValue(v);
}

void CRunEmitter::Load(const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference: LoadCell(operand.Number()); return;
    case ValueType::Parameter: LoadParameter(operand.Number()); return;
    default: Push(operand); return;
    }
}

void CRunEmitter::Store(const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference: StoreCell(operand.Number()); return;
    case ValueType::Parameter: StoreParameter(operand.Number()); return;
    default: Drop(); return;
    }
}

// The stack made real and the top register where the jump leaves it.
void CRunEmitter::Jump(int32_t i) {
    Leave();
    stubs.JumpTo(i, code[i].operand.Number());
}

void CRunEmitter::Cond(int32_t i) {
    const CCondition condition = PopCondition();
    if (condition == CCondition::Dynamic)
        stubs.ToCommand(e.Jcc(::Cond::e), i + 1);
    if (condition == CCondition::Never)
        stubs.ToCommand(e.Jmp(), i + 1);
    else
        stubs.JumpTo(i, code[i].operand.Number());
}

// A return of n arguments: the checks of the command's own code, then the result straight from
// where the run holds it into the first argument's cell.
void CRunEmitter::Ret(int32_t i) {
    const int32_t n = ReturnCount(code[i]);
    const int32_t p = Depth(); // the result on top, the frame record below it
    CValueAt result = stack.back();
    stack.pop_back();
    MakeReal();
    stack.push_back(result);
    snapshot = Virtual(); // the result, if it is not in its cell yet
    ReturnChecks(e, p, n, *this);
    ReleaseArguments(e, stubs, p, n);
    const int32_t to = p + CFrameRecord::FirstArgumentAtReturn(n);
    switch (result.kind) {
    case CValueAt::Cell: // moved, not copied
        Move(e, Cell(kTop, to), Cell(kTop, p + CFrameRecord::kResultAtReturn), Reg::rax, Reg::rdx);
        break;
    case CValueAt::CellCopy:
        CopyValue(e, Cell(kTop, to), Cell(kMemory, result.cell), result.integer || result.real);
        break;
    case CValueAt::Constant:
    case CValueAt::Register:
    case CValueAt::RealRegister: {
        CValueAt moved = result;
        moved.position = to;
        Materialize(e, {moved});
        break;
    }
    }
    for (CValueAt& v : stack)
        Forget(v);
    stack.clear();
    ReturnJump(e, p, n, i, stubs.ReturnTo());
}

void CRunEmitter::Double() {
    CValueAt& top = Slot(Depth() - 1);
    if (top.kind == CValueAt::CellCopy) {
        PushValue(CValueAt(top));
        return;
    }
    if (top.kind == CValueAt::Cell && top.real) { // a real in its cell: into a register
        CValueAt copy = top;
        copy.kind = CValueAt::RealRegister;
        copy.xmm = AllocateReal();
        e.Movs(SseWidth::Double, copy.xmm, Payload(kTop, top.position));
        PushValue(copy);
        return;
    }
    if (top.kind == CValueAt::Cell && !top.integer) {
        e.Cmp32(Cell(kTop, top.position), kInteger);
        If(::Cond::ne);
        top.integer = true;
    }
    CValueAt copy = top;
    if (copy.kind == CValueAt::Cell) { // an integer in its cell: into a register
        copy.kind = CValueAt::Register;
        copy.reg = Allocate();
        e.Mov32(copy.reg, Payload(kTop, top.position));
    } else {
        Share(copy);
    }
    PushValue(copy);
}

// The argument count, three below the top, must be the routine's.
void CRunEmitter::Assert(int32_t n) {
    const CValueAt count = Slot(Depth() + CFrameRecord::AtEntry(CFrameRecord::kCount));
    if (count.kind == CValueAt::Constant) {
        if (count.constant != n)
            BailAlways();
        return;
    }
    Fetch(count, Reg::rax);
    e.Cmp32(Reg::rax, n);
    If(::Cond::ne);
}

// [indices…, k, array] -> element. The array of a variable, read in its cell, or one on the
// stack, whose reference goes after the element is read.
void CRunEmitter::LoadArr(int32_t i, int32_t k) {
    const CValueAt array = Slot(Depth() - 1);
    if (array.kind != CValueAt::CellCopy && array.kind != CValueAt::Cell) {
        BailAlways();
        for (int32_t n = 0; n < k + 2; ++n)
            Forget(Pop());
        PushValue(CValueAt{});
        return;
    }
    const bool inVariable = array.kind == CValueAt::CellCopy;
    const Mem arrayCell = ArrayCell(array);
    const CValueAt::Kind kind = HeldAs(i, Depth() - k - 2, ElementsGuess(array), CValueAt::Cell);
    Element(arrayCell, k, Depth() - 2);
    CValueAt result;
    result.kind = kind;
    if (kind != CValueAt::Cell) {
        e.Cmp32(Cell(Reg::rdx, 0), kind == CValueAt::Register ? kInteger : kReal64);
        If(::Cond::ne);
    }
    for (int32_t n = 0; n < k + 2; ++n)
        Forget(Pop());
    switch (kind) {
    case CValueAt::Register:
        result.reg = Allocate();
        e.Mov32(result.reg, Payload(Reg::rdx, 0));
        break;
    case CValueAt::RealRegister:
        result.xmm = AllocateReal();
        e.Movs(SseWidth::Double, result.xmm, Payload(Reg::rdx, 0));
        break;
    default: // left on the stack as it is
        Copy(e, Cell(kTop, Depth()), Cell(Reg::rdx, 0), Reg::rax, Reg::r11);
        break;
    }
    if (!inVariable)
        DropArray(arrayCell);
    PushValue(result);
}

Mem CRunEmitter::ArrayCell(const CValueAt& array) const {
    return array.kind == CValueAt::CellCopy ? Cell(kMemory, array.cell)
                                            : Cell(kTop, array.position);
}

CCellKinds::Guess CRunEmitter::ElementsGuess(const CValueAt& array) const {
    if (array.kind != CValueAt::CellCopy)
        return CCellKinds::Guess::Unknown;
    return kinds.ElementsReal(array.cell)      ? CCellKinds::Guess::Real
           : kinds.ElementsInteger(array.cell) ? CCellKinds::Guess::Integer
                                               : CCellKinds::Guess::Unknown;
}

void CRunEmitter::DropArray(Mem cell) {
    e.Mov(Reg::r11, PayloadOf(cell));
    SetTag(e, cell, kEmpty32); // popped: a free cell holds no array
    stubs.ReleaseKeeping(Reg::r11);
}

// How the value that command i pushes at position p is best held, by what reads it: an integer
// in a register, a Real64 in an SSE register, or in its stack cell as it is. An array's place and
// a store's value take any value; an operation takes what `guess` says of the value, else what
// its other operand shows: a real, an integer, or a value seen at run time (then `unknown`).
CRunEmitter::CValueAt::Kind CRunEmitter::HeldAs(int32_t i, int32_t p, CCellKinds::Guess guess,
                                                CValueAt::Kind unknown) {
    const CValueAt::Kind guessed = guess == CCellKinds::Guess::Real      ? CValueAt::RealRegister
                                   : guess == CCellKinds::Guess::Integer ? CValueAt::Register
                                                                         : CValueAt::Cell;
    int32_t above = 0;
    const int32_t reader = runs.Reader(i, end, &above);
    if (reader < 0)
        return CValueAt::Cell;
    const Opcode op = code[reader].opcode;
    const bool indexing = op == Opcode::LoadArr || op == Opcode::StoreArr;
    if (indexing && above == 0) // the array
        return CValueAt::Cell;
    if (op == Opcode::Store || (op == Opcode::StoreArr && above == 1)) // the value stored
        return guessed;
    if (!IsRealBinary(op) && op != Opcode::Neg)
        return CValueAt::Register;
    if (guessed != CValueAt::Cell)
        return guessed;
    if (op == Opcode::Neg)
        return unknown;
    if (above == 0) { // the right operand: the left one is on the stack already
        const CValueAt left = Slot(p - 1);
        if (TakesReals(left, left))
            return CValueAt::RealRegister;
        return IsUnknownCell(left) ? unknown : CValueAt::Register;
    }
    // The left operand: the right one is what the command before the operation pushes, of a
    // kind known here when it is a constant or a variable of one kind.
    const CVMCommand& c = code[reader - 1];
    const ValueType tag = c.operand.GetType();
    const int32_t n = c.operand.Number();
    if (c.opcode != Opcode::Push && c.opcode != Opcode::Load)
        return unknown;
    if (tag == ValueType::Real64 || (tag == ValueType::Reference && kinds.Real(n)))
        return CValueAt::RealRegister;
    if (tag == ValueType::Integer || (tag == ValueType::Reference && kinds.Integer(n)))
        return CValueAt::Register;
    return unknown;
}

// [indices…, k, value, array] -> nothing. A value of a tag not known here may be an array: the
// array then says that it holds one, and the element's old array goes.
void CRunEmitter::StoreArr(int32_t k) {
    const CValueAt array = Slot(Depth() - 1);
    const CValueAt value = Slot(Depth() - 2); // a copy: Slot may grow the stack at its front
    const bool inVariable = array.kind == CValueAt::CellCopy;
    if ((!inVariable && array.kind != CValueAt::Cell) ||
        (value.kind == CValueAt::CellCopy && value.cell == array.cell)) {
        BailAlways();
    } else {
        const Mem arrayCell = ArrayCell(array);
        Element(arrayCell, k, Depth() - 3); // rax = the array, rdx = the element
        const Mem holds = ArrayField(Reg::rax, &CVMArray::HoldsArraysOffset);
        const bool any = value.kind == CValueAt::Cell && !value.integer && !value.real;
        const Mem valueCell = value.kind == CValueAt::CellCopy ? Cell(kMemory, value.cell)
                                                               : Cell(kTop, value.position);
        if ((value.kind == CValueAt::CellCopy && !value.integer && !value.real) || any) {
            e.Cmp32(valueCell, kArray);
            const size_t notArray = e.Jcc(::Cond::ne);
            e.Mov32Imm(holds, 1);
            e.Patch(notArray, e.Size());
        }
        // The old element's array goes first (the array and the value keep their own references
        // meanwhile); an array that never held one has none.
        e.Cmp32(holds, 0);
        const size_t none = e.Jcc(::Cond::e);
        e.Cmp32(Cell(Reg::rdx, 0), kArray);
        const size_t notArray = e.Jcc(::Cond::ne);
        e.Mov(Reg::r11, Payload(Reg::rdx, 0));
        stubs.ReleaseKeeping(Reg::r11);
        e.Patch(none, e.Size());
        e.Patch(notArray, e.Size());
        switch (value.kind) {
        case CValueAt::Constant:
            SetTag(e, Cell(Reg::rdx, 0), kInteger);
            e.Mov64Imm(Payload(Reg::rdx, 0), value.constant);
            break;
        case CValueAt::Register:
            SetTag(e, Cell(Reg::rdx, 0), kInteger);
            e.Mov(Payload(Reg::rdx, 0), value.reg);
            break;
        case CValueAt::RealRegister:
            SetTag(e, Cell(Reg::rdx, 0), kReal64);
            e.Movs(SseWidth::Double, Payload(Reg::rdx, 0), value.xmm);
            break;
        case CValueAt::CellCopy: // another variable's value, an array with a reference
            e.Mov(Reg::r11, Reg::rdx);
            CopyValue(e, Cell(Reg::r11, 0), valueCell, value.integer || value.real);
            break;
        case CValueAt::Cell: // moved out of its cell
            Move(e, Cell(Reg::rdx, 0), valueCell, Reg::rax, Reg::r11);
            if (any)
                SetTag(e, valueCell, kEmpty32);
            break;
        }
        if (!inVariable)
            DropArray(arrayCell);
    }
    for (int32_t n = 0; n < k + 3; ++n)
        Forget(Pop());
}

void CRunEmitter::Unary(Opcode op) {
    const CValueAt v = Slot(Depth() - 1);
    if (op == Opcode::Neg && TakesReals(v, v)) {
        RealNeg();
        return;
    }
    if (op == Opcode::Neg && IsUnknownCell(v)) { // in place, as the template does it
        const Mem cell = Cell(kTop, v.position);
        e.Cmp32(cell, kInteger);
        const size_t real = e.Jcc(::Cond::ne);
        e.Mov32(Reg::rax, PayloadOf(cell));
        native::Unary(e, op, Reg::rax, Reg::rax);
        e.Mov(PayloadOf(cell), Reg::rax);
        const size_t done = e.Jmp();
        e.Patch(real, e.Size());
        e.Cmp32(cell, kReal64);
        If(::Cond::ne);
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
    const auto cellOf = [](const CValueAt& v) {
        return v.kind == CValueAt::CellCopy ? Cell(kMemory, v.cell) : Cell(kTop, v.position);
    };
    const Mem right = cellOf(Slot(Depth() - 1)), left = cellOf(Slot(Depth() - 2));
    const Mem result = Cell(kTop, Depth() - 2);
    e.Cmp32(right, kInteger);
    const size_t real = e.Jcc(::Cond::ne);
    e.Cmp32(left, kInteger);
    If(::Cond::ne);
    e.Mov32(Reg::rax, PayloadOf(left));
    native::Binary(e, op, Reg::rax, COperand::InMemory(PayloadOf(right), Reg::r11), Reg::rdx, *this,
                   zero);
    SetTag(e, result, kInteger);
    e.Mov(PayloadOf(result), Reg::rax);
    const size_t done = e.Jmp();
    e.Patch(real, e.Size());
    e.Cmp32(right, kReal64);
    If(::Cond::ne);
    e.Cmp32(left, kReal64);
    If(::Cond::ne);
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
    value.integer = IsComparison(op);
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

// --- the commands' pieces ---

void CRunEmitter::LoadCell(int32_t m) {
    const auto known = cellValues.find(m);
    if (known != cellValues.end()) { // what this run stored there
        Share(known->second);
        PushValue(known->second);
        return;
    }
    CValueAt v;
    v.kind = CValueAt::CellCopy;
    v.cell = m;
    v.integer = cellIntegers.count(m) != 0;
    v.real = cellReals.count(m) != 0;
    PushValue(v);
}

// Held as its reader takes it; an operation that shows nothing of it takes a Real64 in a run that
// works with reals.
void CRunEmitter::LoadParameter(int32_t index) {
    MakeReal();
    ParameterCell(e, index, Cell(kTop, Depth()), *this);
    CValueAt v;
    v.kind = HeldAs(command, Depth(), CCellKinds::Guess::Unknown,
                    realRun ? CValueAt::RealRegister : CValueAt::Cell);
    switch (v.kind) {
    case CValueAt::RealRegister:
        e.Cmp32(Cell(Reg::rax, 0), kReal64);
        If(::Cond::ne);
        v.xmm = AllocateReal();
        e.Movs(SseWidth::Double, v.xmm, Payload(Reg::rax, 0));
        break;
    case CValueAt::Register:
        e.Cmp32(Cell(Reg::rax, 0), kInteger);
        If(::Cond::ne);
        v.reg = Allocate();
        e.Mov32(v.reg, Payload(Reg::rax, 0));
        break;
    default: // a copy, an array with a reference more
        Copy(e, Cell(kTop, Depth()), Cell(Reg::rax, 0), Reg::rdx, Reg::r11);
        break;
    }
    PushValue(v);
}

void CRunEmitter::StoreCell(int32_t m) {
    CopyOut(m);
    if (IsUnknownCell(Slot(Depth() - 1))) {
        StoreAnyValue(m);
        return;
    }
    if (!cellIntegers.count(m) && !cellReals.count(m)) { // the old value may be an array
        e.Cmp32(Cell(kMemory, m), kArray);
        If(::Cond::e);
    }
    const CValueAt v = Pop();
    const Mem cell = Cell(kMemory, m);
    switch (v.kind) {
    case CValueAt::CellCopy: // one variable into another, an array with a reference
        CopyValue(e, cell, Cell(kMemory, v.cell), v.integer || v.real);
        Know(m, v.integer, v.real);
        break;
    case CValueAt::RealRegister:
        SetTag(e, cell, kReal64);
        e.Movs(SseWidth::Double, PayloadOf(cell), v.xmm);
        Know(m, false, true);
        break;
    case CValueAt::Cell: // an integer or a real, known so
        SetTag(e, cell, v.real ? kReal64 : kInteger);
        e.Mov(Reg::rax, Payload(kTop, v.position));
        e.Mov(PayloadOf(cell), Reg::rax);
        Know(m, !v.real, v.real);
        break;
    case CValueAt::Constant:
    case CValueAt::Register:
        SetTag(e, cell, kInteger);
        if (v.kind == CValueAt::Constant)
            e.Mov64Imm(PayloadOf(cell), v.constant);
        else
            e.Mov(PayloadOf(cell), v.reg);
        Know(m, true, false);
        break;
    }
    if (const auto old = cellValues.find(m); old != cellValues.end()) {
        Forget(old->second);
        cellValues.erase(old);
    }
    if (v.kind == CValueAt::Constant || v.kind == CValueAt::Register ||
        v.kind == CValueAt::RealRegister)
        cellValues[m] = v; // the popped value's use passes to the cell
}

// The old value goes as the interpreter's move assignment lets it go: an array loses the cell's
// reference, after the new value is in place.
void CRunEmitter::StoreAnyValue(int32_t m) {
    const CValueAt v = Pop();
    const Mem to = Cell(kMemory, m), from = Cell(kTop, v.position);
    const bool mayHoldArray = !cellIntegers.count(m) && !cellReals.count(m);
    size_t plain = 0;
    if (mayHoldArray) {
        e.Cmp32(to, kArray);
        plain = e.Jcc(::Cond::ne);
        e.Mov(Reg::r11, PayloadOf(to));
        Move(e, to, from, Reg::rax, Reg::rdx);
        SetTag(e, from, kEmpty32);
        stubs.ReleaseKeeping(Reg::r11);
        const size_t done = e.Jmp();
        e.Patch(plain, e.Size());
        plain = done;
    }
    Move(e, to, from, Reg::rax, Reg::rdx);
    SetTag(e, from, kEmpty32); // moved out: a free cell holds no array
    if (mayHoldArray)
        e.Patch(plain, e.Size());
    Know(m, false, false);
    if (const auto old = cellValues.find(m); old != cellValues.end()) {
        Forget(old->second);
        cellValues.erase(old);
    }
}

void CRunEmitter::StoreParameter(int32_t index) {
    MakeReal();
    CValueAt& top = Slot(Depth() - 1);
    const bool real = top.real; // else an integer, checked unless known
    if (!top.integer && !real) {
        e.Cmp32(Cell(kTop, top.position), kInteger);
        If(::Cond::ne);
    }
    ParameterCell(e, index, Cell(kTop, Depth() - 1), *this); // against the lowered count
    e.Cmp32(Cell(Reg::rax, 0), kArray);
    If(::Cond::e);
    const int32_t p = Depth() - 1;
    SetTag(e, Cell(Reg::rax, 0), real ? kReal64 : kInteger);
    e.Mov(Reg::rdx, Payload(kTop, p)); // the whole payload, as a copy of the value
    e.Mov(Payload(Reg::rax, 0), Reg::rdx);
    Pop();
    for (CValueAt& v : stack) // it may have written over one of them
        v.integer = v.real = false;
}

void CRunEmitter::Drop() {
    const CValueAt& top = Slot(Depth() - 1);
    if (top.kind == CValueAt::Cell && !top.integer) { // an array would have to be released
        e.Cmp32(Cell(kTop, top.position), kArray);
        If(::Cond::e);
    }
    Forget(Pop());
}

// The value popped and, when it is not known, left tested in the flags; the stack made real and
// the top register where the jump leaves it.
CRunEmitter::CCondition CRunEmitter::PopCondition() {
    CCondition condition = CCondition::Dynamic;
    const CValueAt v = Pop();
    if (v.kind == CValueAt::Constant)
        condition = v.constant != 0 ? CCondition::Always : CCondition::Never;
    else
        Fetch(v, Reg::rax);
    Forget(v);
    Leave();
    if (condition == CCondition::Dynamic)
        e.Test32(Reg::rax, Reg::rax);
    return condition;
}

void CRunEmitter::Element(Mem arrayCell, int32_t k, int32_t indicesEnd) {
    e.Cmp32(arrayCell, kArray);
    If(::Cond::ne);
    e.Mov(Reg::rax, PayloadOf(arrayCell));
    e.Cmp32(ArrayField(Reg::rax, &CVMArray::DimCountOffset), k);
    If(::Cond::ne);
    e.Mov(Reg::r11, ArrayField(Reg::rax, &CVMArray::DimsOffset));
    for (int32_t t = 0; t < k; ++t) {
        const CValueAt index = Slot(indicesEnd - k + t);
        const Mem dim = At(Reg::r11, 4 * t);
        Reg value = Reg::rax;
        if (index.kind == CValueAt::Constant) {
            if (index.constant < 0) {
                BailAlways();
                continue;
            }
            e.Cmp32(dim, index.constant);
            If(::Cond::be); // the index is not below the size
        } else {
            value = index.kind == CValueAt::Register ? index.reg : Temporary();
            if (index.kind != CValueAt::Register)
                Fetch(index, value);
            e.Cmp32(value, dim);
            If(::Cond::ae); // a negative one too
        }
        if (t > 0)
            e.Imul32(Reg::rdx, dim);
        if (index.kind == CValueAt::Constant)
            t > 0 ? e.Add32(Reg::rdx, index.constant)
                  : e.MovImm32(Reg::rdx, uint32_t(index.constant));
        else
            t > 0 ? e.Add32(Reg::rdx, value) : e.Mov32(Reg::rdx, value);
    }
    e.Shl(Reg::rdx, 4);
    e.Add(Reg::rdx, ArrayField(Reg::rax, &CVMArray::ElementsOffset));
}

// --- the values and their registers ---

// Before a command: two registers of each kind free (spilling what must go), and its bail's
// snapshot.
void CRunEmitter::Prepare(int32_t i) {
    command = i;
    while (FreeRegisters() < 2 || FreeRealRegisters() < 2) {
        const CValueAt::Kind spilled =
            FreeRegisters() < 2 ? CValueAt::Register : CValueAt::RealRegister;
        if (!cellValues.empty()) { // forgetting what a cell holds costs nothing
            Forget(cellValues.begin()->second);
            cellValues.erase(cellValues.begin());
            continue;
        }
        for (CValueAt& v : stack)
            if (v.kind == spilled) {
                Materialize(e, {v});
                Forget(v);
                v.kind = CValueAt::Cell;
                v.integer = spilled == CValueAt::Register;
                v.real = !v.integer;
                break;
            }
    }
    snapshot = Virtual();
    snapshotDepth = Depth();
}

void CRunEmitter::If(::Cond c) {
    bails.push_back({e.Jcc(c), command, snapshotDepth, snapshot});
}

void CRunEmitter::BailAlways() {
    bails.push_back({e.Jmp(), command, snapshotDepth, snapshot});
}

std::vector<CRunEmitter::CValueAt> CRunEmitter::Virtual() const {
    std::vector<CValueAt> values;
    for (const CValueAt& v : stack)
        if (v.kind != CValueAt::Cell)
            values.push_back(v);
    return values;
}

int CRunEmitter::FreeRegisters() const {
    int n = 0;
    for (Reg r : kPool)
        n += uses[static_cast<size_t>(r)] == 0;
    return n;
}

int CRunEmitter::FreeRealRegisters() const {
    int n = 0;
    for (Xmm r : kRealPool)
        n += realUses[static_cast<size_t>(r)] == 0;
    return n;
}

Xmm CRunEmitter::AllocateReal() {
    for (Xmm r : kRealPool)
        if (realUses[static_cast<size_t>(r)] == 0) {
            realUses[static_cast<size_t>(r)] = 1;
            return r;
        }
    return kScratch; // never: Prepare keeps two free
}

Reg CRunEmitter::Allocate() {
    for (Reg r : kPool)
        if (uses[static_cast<size_t>(r)] == 0) {
            uses[static_cast<size_t>(r)] = 1;
            return r;
        }
    return Reg::r11; // never: Prepare keeps two free
}

// A pool register for a moment: Prepare left two free.
Reg CRunEmitter::Temporary() {
    for (Reg r : kPool)
        if (uses[static_cast<size_t>(r)] == 0)
            return r;
    return Reg::r11;
}

void CRunEmitter::Forget(const CValueAt& v) {
    if (v.kind == CValueAt::Register)
        --uses[static_cast<size_t>(v.reg)];
    if (v.kind == CValueAt::RealRegister)
        --realUses[static_cast<size_t>(v.xmm)];
}

void CRunEmitter::Share(const CValueAt& v) {
    if (v.kind == CValueAt::Register)
        ++uses[static_cast<size_t>(v.reg)];
    if (v.kind == CValueAt::RealRegister)
        ++realUses[static_cast<size_t>(v.xmm)];
}

// The value at position p, which may lie below the entry (then it is in its cell).
CRunEmitter::CValueAt& CRunEmitter::Slot(int32_t p) {
    while (p < base) { // reaching below what the run has seen: those values are in their cells
        CValueAt v;
        v.position = --base;
        stack.insert(stack.begin(), v);
    }
    return stack[static_cast<size_t>(p - base)];
}

CRunEmitter::CValueAt CRunEmitter::Pop() {
    CValueAt& top = Slot(Depth() - 1);
    const CValueAt v = top;
    stack.pop_back();
    return v;
}

void CRunEmitter::PushValue(CValueAt v) {
    v.position = Depth();
    stack.push_back(v);
}

// Its integer in `to` (a value in its cell must be an integer, or the command bails).
void CRunEmitter::Fetch(const CValueAt& v, Reg to) {
    if (IsReal(v)) { // the interpreter reports it
        BailAlways();
        return;
    }
    switch (v.kind) {
    case CValueAt::RealRegister: return;
    case CValueAt::Constant: e.MovImm32(to, static_cast<uint32_t>(v.constant)); return;
    case CValueAt::Register:
        if (v.reg != to)
            e.Mov32(to, v.reg);
        return;
    case CValueAt::Cell:
    case CValueAt::CellCopy: e.Mov32(to, PayloadOf(CheckedCell(v, kInteger))); return;
    }
}

Mem CRunEmitter::CheckedCell(const CValueAt& v, int32_t tag) {
    const Mem cell = v.kind == CValueAt::Cell ? Cell(kTop, v.position) : Cell(kMemory, v.cell);
    if (tag == kInteger ? v.integer : v.real)
        return cell;
    e.Cmp32(cell, tag);
    If(::Cond::ne);
    if (v.kind == CValueAt::CellCopy) // and so it stays until the run stores there
        tag == kInteger ? KnowInteger(v.cell) : KnowReal(v.cell);
    return cell;
}

CRealOperand CRunEmitter::RealOperandOf(const CValueAt& v) {
    switch (v.kind) {
    case CValueAt::RealRegister: return CRealOperand::In(v.xmm);
    case CValueAt::Cell:
    case CValueAt::CellCopy: return CRealOperand::InMemory(PayloadOf(CheckedCell(v, kReal64)));
    default: // an integer: the interpreter reports the mismatch
        BailAlways();
        return CRealOperand::In(kScratch);
    }
}

void CRunEmitter::FetchReal(const CValueAt& v, Xmm to) {
    const CRealOperand operand = RealOperandOf(v);
    if (operand.inMemory)
        e.Movs(SseWidth::Double, to, operand.mem);
    else if (operand.reg != to)
        e.Movapd(to, operand.reg);
}

// Whether an operation on the two goes the real way: one of them is known to be a real, or
// neither is known to be an integer and a variable among them is guessed real.
bool CRunEmitter::TakesReals(const CValueAt& left, const CValueAt& right) const {
    const auto guessed = [this](const CValueAt& v) {
        return v.kind == CValueAt::CellCopy && kinds.Real(v.cell);
    };
    if (IsReal(left) || IsReal(right))
        return true;
    return !IsInteger(left) && !IsInteger(right) && (guessed(left) || guessed(right));
}

// Whether an operation on the two looks at their tags as the code runs: neither is known, or
// guessed, to be an integer, and one is in a stack cell of unknown tag or a variable that holds
// integers and reals both.
bool CRunEmitter::SeenAtRunTime(const CValueAt& left, const CValueAt& right) const {
    const auto integer = [this](const CValueAt& v) {
        return IsInteger(v) || (v.kind == CValueAt::CellCopy && kinds.Integer(v.cell));
    };
    const auto vague = [this](const CValueAt& v) {
        return IsUnknownCell(v) ||
               (v.kind == CValueAt::CellCopy && !v.integer && !v.real && kinds.Mixed(v.cell));
    };
    return !integer(left) && !integer(right) && (vague(left) || vague(right));
}

void CRunEmitter::KnowReal(int32_t m) {
    cellReals.insert(m);
    for (CValueAt& v : stack)
        if (v.kind == CValueAt::CellCopy && v.cell == m)
            v.real = true;
}

void CRunEmitter::Know(int32_t m, bool integer, bool real) {
    integer ? (void)cellIntegers.insert(m) : (void)cellIntegers.erase(m);
    real ? (void)cellReals.insert(m) : (void)cellReals.erase(m);
}

void CRunEmitter::KnowInteger(int32_t m) {
    cellIntegers.insert(m);
    for (CValueAt& v : stack)
        if (v.kind == CValueAt::CellCopy && v.cell == m)
            v.integer = true;
}

// The stack's copies of memory cell m become real before the run stores into it. The bails
// after this point find them in their cells: were they still in the snapshot, a bail would copy
// them again over the copies made here, and an array would keep a reference that no cell holds.
void CRunEmitter::CopyOut(int32_t m) {
    bool copied = false;
    for (CValueAt& v : stack)
        if (v.kind == CValueAt::CellCopy && v.cell == m) {
            Materialize(e, {v});
            v.kind = CValueAt::Cell;
            copied = true;
        }
    if (copied)
        snapshot = Virtual();
}

// Frame cells may be stack positions of this run: before touching one, the stack is real.
void CRunEmitter::MakeReal() {
    for (CValueAt& v : stack)
        if (v.kind != CValueAt::Cell) {
            Materialize(e, {v});
            Forget(v);
            if (v.kind == CValueAt::RealRegister)
                v.real = true;
            else
                v.integer = v.integer || v.kind != CValueAt::CellCopy;
            v.kind = CValueAt::Cell;
        }
    snapshot.clear(); // nothing virtual is left for a bail to write
}

// The end of the run: every value in its cell, the top register where the run leaves it.
void CRunEmitter::Leave() {
    Materialize(e, Virtual());
    for (CValueAt& v : stack)
        Forget(v);
    e.Lea(kTop, Cell(kTop, Depth()));
    stack.clear();
}

void CRunEmitter::Materialize(CX64Emitter& e, const std::vector<CValueAt>& values) {
    for (const CValueAt& v : values) {
        if (v.kind == CValueAt::Cell)
            continue;
        const Mem cell = Cell(kTop, v.position);
        if (v.kind == CValueAt::CellCopy) { // a copy: an array gains a reference
            CopyValue(e, cell, Cell(kMemory, v.cell), v.integer || v.real);
            continue;
        }
        if (v.kind == CValueAt::RealRegister) {
            SetTag(e, cell, kReal64);
            e.Movs(SseWidth::Double, PayloadOf(cell), v.xmm);
            continue;
        }
        SetTag(e, cell, kInteger);
        if (v.kind == CValueAt::Constant)
            e.Mov64Imm(PayloadOf(cell), v.constant);
        else
            e.Mov(PayloadOf(cell), v.reg);
    }
}

void CRunEmitter::CopyValue(CX64Emitter& e, Mem to, Mem from, bool integer) {
    if (integer)
        Move(e, to, from, Reg::rax, Reg::rdx);
    else
        Copy(e, to, from, Reg::rax, Reg::rdx);
}

} // namespace native
