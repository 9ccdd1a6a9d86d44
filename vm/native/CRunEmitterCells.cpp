// The cells a run reads and writes: constants pushed, variables and parameters loaded and stored,
// and the elements of arrays.
#include "CRunEmitter.h"

#include "NativeCells.h"
#include "NativeFrames.h"
#include "vm/Assert.h"

namespace native {

void CRunEmitter::Push(const CValue& value) {
    CValueAt v;
    if (value.GetType() == ValueType::Integer) {
        v.kind = CValueAt::Constant;
        v.constant = value.Number();
        PushValue(v);
        return;
    }
    if (value.GetType() == ValueType::Real64) { // into a register, never through memory
        v.kind = CValueAt::RealRegister;
        v.xmm = AllocateReal();
        if (value.Bits() == 0) {
            e.Xorpd(v.xmm, v.xmm);
        } else {
            e.MovImm64(Reg::rax, value.Bits());
            e.Movq(v.xmm, Reg::rax);
        }
        PushValue(v);
        return;
    }
    // Any other constant goes to its cell now (it is no array: the runs see to that).
    KAVRO_ASSERT(ConstantPushable(value));
    StoreConstant(e, Cell(kTop, Depth()), value);
    if (value.GetType() == ValueType::Real64)
        v.tag = CValueAt::Tag::Real64;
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

void CRunEmitter::Double() {
    CValueAt& top = Slot(Depth() - 1);
    if (top.kind == CValueAt::CellCopy) {
        PushValue(CValueAt(top));
        return;
    }
    if (top.kind == CValueAt::Cell &&
        top.tag == CValueAt::Tag::Real64) { // a real in its cell: into a register
        CValueAt copy = top;
        copy.kind = CValueAt::RealRegister;
        copy.xmm = AllocateReal();
        e.Movs(SseWidth::Double, copy.xmm, Payload(kTop, top.position));
        PushValue(copy);
        return;
    }
    if (top.kind == CValueAt::Cell && top.tag != CValueAt::Tag::Integer) {
        e.Cmp32(Cell(kTop, top.position), kInteger);
        BailIf(::Cond::ne);
        top.tag = CValueAt::Tag::Integer;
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
    const Mem arrayCell = CellOf(array);
    const CValueAt::Kind kind = HeldAs(i, Depth() - k - 2, ElementsGuess(array), CValueAt::Cell);
    if (const CLoopArray* hoisted = Hoisted(array, k))
        HoistedElement(*hoisted, k, Depth() - 2);
    else
        Element(arrayCell, k, Depth() - 2);
    CValueAt result;
    result.kind = kind;
    if (kind != CValueAt::Cell) {
        e.Cmp32(Cell(Reg::rdx, 0), kind == CValueAt::Register ? kInteger : kReal64);
        BailIf(::Cond::ne);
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
    if (op == Opcode::Call && InlineCallOf(code[reader]) != CInlineCall::Remainder)
        return guessed != CValueAt::Cell ? guessed : unknown; // a number either way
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
        return left.IsUnknownCell() ? unknown : CValueAt::Register;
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
    const CLoopArray* hoisted = Hoisted(array, k);
    if ((!inVariable && array.kind != CValueAt::Cell) ||
        (value.kind == CValueAt::CellCopy && value.cell == array.cell)) {
        BailAlways();
    } else if (hoisted != nullptr && (value.IsInteger() || value.IsReal())) {
        // A number: the array holds no more arrays than it did; an old element that is one is
        // the interpreter's to release.
        HoistedElement(*hoisted, k, Depth() - 3);
        e.Cmp32(Cell(Reg::rdx, 0), kArray);
        BailIf(::Cond::e);
        Write(e, value, Cell(Reg::rdx, 0), Reg::rax, Reg::r11);
    } else {
        const Mem arrayCell = CellOf(array);
        Element(arrayCell, k, Depth() - 3); // rax = the array, rdx = the element
        const Mem holds = ArrayField(Reg::rax, &CVMArray::HoldsArraysOffset);
        const bool any = value.IsUnknownCell();
        const Mem valueCell = CellOf(value);
        if ((value.kind == CValueAt::CellCopy && value.tag == CValueAt::Tag::Unknown) || any) {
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
        // Another variable's value with a reference more; one in its stack cell moved out of it.
        Write(e, value, Cell(Reg::rdx, 0), Reg::rax, Reg::r11);
        if (any)
            SetTag(e, valueCell, kEmpty32);
        if (!inVariable)
            DropArray(arrayCell);
    }
    for (int32_t n = 0; n < k + 3; ++n)
        Forget(Pop());
}

const CLoopCell* CRunEmitter::Homed(int32_t m) const {
    if (loop == nullptr)
        return nullptr;
    for (const CLoopCell& c : loop->Cells())
        if (c.cell == m && c.homed)
            return &c;
    return nullptr;
}

// The value goes into the cell's register; copies of the old value still on the stack go to
// their cells first. A value of the other kind is the interpreter's to store: the loop has taken
// the cell for one kind.
void CRunEmitter::StoreHome(const CLoopCell& home) {
    const CValueAt v = Pop();
    for (CValueAt& other : stack) {
        const bool copy = home.real ? other.kind == CValueAt::RealRegister && other.xmm == home.xmm
                                    : other.kind == CValueAt::Register && other.reg == home.reg;
        if (copy)
            Spill(other);
    }
    if (home.real) {
        if (v.IsInteger())
            BailAlways();
        else
            FetchReal(v, home.xmm);
    } else if (v.IsReal()) {
        BailAlways();
    } else {
        Fetch(v, home.reg);
    }
    Forget(v);
}

void CRunEmitter::LoadCell(int32_t m) {
    if (const CLoopCell* home = Homed(m)) {
        CValueAt v;
        v.kind = home->real ? CValueAt::RealRegister : CValueAt::Register;
        v.reg = home->reg;
        v.xmm = home->xmm;
        Share(v);
        PushValue(v);
        return;
    }
    const auto known = cellValues.find(m);
    if (known != cellValues.end()) { // what this run stored there
        Share(known->second);
        PushValue(known->second);
        return;
    }
    CValueAt v;
    v.kind = CValueAt::CellCopy;
    v.cell = m;
    v.tag = TagOf(m);
    PushValue(v);
}

// Held as its reader takes it; an operation that shows nothing of it takes a Real64 in a run that
// works with reals.
void CRunEmitter::LoadParameter(int32_t index) {
    SpillAll();
    ParameterCell(e, index, Cell(kTop, Depth()), *this);
    CValueAt v;
    v.kind = HeldAs(command, Depth(), CCellKinds::Guess::Unknown,
                    realRun ? CValueAt::RealRegister : CValueAt::Cell);
    switch (v.kind) {
    case CValueAt::RealRegister:
        e.Cmp32(Cell(Reg::rax, 0), kReal64);
        BailIf(::Cond::ne);
        v.xmm = AllocateReal();
        e.Movs(SseWidth::Double, v.xmm, Payload(Reg::rax, 0));
        break;
    case CValueAt::Register:
        e.Cmp32(Cell(Reg::rax, 0), kInteger);
        BailIf(::Cond::ne);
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
    if (const CLoopCell* home = Homed(m)) {
        StoreHome(*home);
        return;
    }
    CopyOut(m);
    if (Slot(Depth() - 1).IsUnknownCell()) {
        StoreAnyValue(m);
        return;
    }
    if (TagOf(m) == CValueAt::Tag::Unknown) { // the old value may be an array
        e.Cmp32(Cell(kMemory, m), kArray);
        BailIf(::Cond::e);
    }
    // One variable into another with a reference more; a value of a tag known here.
    const CValueAt v = Pop();
    Write(e, v, Cell(kMemory, m));
    Know(m, v.Known());
    ForgetCellValue(m);
    if (v.kind == CValueAt::Constant || v.kind == CValueAt::Register ||
        v.kind == CValueAt::RealRegister)
        cellValues[m] = v; // the popped value's use passes to the cell
}

// The old value goes as the interpreter's move assignment lets it go: an array loses the cell's
// reference, after the new value is in place.
void CRunEmitter::StoreAnyValue(int32_t m) {
    const CValueAt v = Pop();
    const Mem to = Cell(kMemory, m), from = Cell(kTop, v.position);
    const bool mayHoldArray = TagOf(m) == CValueAt::Tag::Unknown;
    size_t plain = 0;
    if (mayHoldArray) {
        e.Cmp32(to, kArray);
        plain = e.Jcc(::Cond::ne);
        e.Mov(Reg::r11, PayloadOf(to));
        Write(e, v, to);
        SetTag(e, from, kEmpty32);
        stubs.ReleaseKeeping(Reg::r11);
        const size_t done = e.Jmp();
        e.Patch(plain, e.Size());
        plain = done;
    }
    Write(e, v, to);
    SetTag(e, from, kEmpty32); // moved out: a free cell holds no array
    if (mayHoldArray)
        e.Patch(plain, e.Size());
    Know(m, CValueAt::Tag::Unknown);
    ForgetCellValue(m);
}

void CRunEmitter::StoreParameter(int32_t index) {
    SpillAll();
    CValueAt& top = Slot(Depth() - 1);
    if (top.tag == CValueAt::Tag::Unknown) { // a real if known so, else an integer
        e.Cmp32(Cell(kTop, top.position), kInteger);
        BailIf(::Cond::ne);
        top.tag = CValueAt::Tag::Integer;
    }
    ParameterCell(e, index, Cell(kTop, Depth() - 1), *this); // against the lowered count
    e.Cmp32(Cell(Reg::rax, 0), kArray);
    BailIf(::Cond::e);
    // A copy, its stack cell left as it was; the store may have written over one of the run's.
    Write(e, Pop(), Cell(Reg::rax, 0), Reg::rdx, Reg::r11);
    for (CValueAt& v : stack)
        v.tag = CValueAt::Tag::Unknown;
}

void CRunEmitter::Drop() {
    const CValueAt& top = Slot(Depth() - 1);
    if (top.kind == CValueAt::Cell && top.tag != CValueAt::Tag::Integer) { // may be an array
        e.Cmp32(Cell(kTop, top.position), kArray);
        BailIf(::Cond::e);
    }
    Forget(Pop());
}

void CRunEmitter::Element(Mem arrayCell, int32_t k, int32_t indicesEnd) {
    e.Cmp32(arrayCell, kArray);
    BailIf(::Cond::ne);
    e.Mov(Reg::rax, PayloadOf(arrayCell));
    e.Cmp32(ArrayField(Reg::rax, &CVMArray::DimCountOffset), k);
    BailIf(::Cond::ne);
    e.Mov(Reg::r11, ArrayField(Reg::rax, &CVMArray::DimsOffset));
    ElementAt(Reg::r11, k, indicesEnd);
    e.Add(Reg::rdx, ArrayField(Reg::rax, &CVMArray::ElementsOffset));
}

const CLoopArray* CRunEmitter::Hoisted(const CValueAt& array, int32_t k) const {
    if (loop == nullptr || array.kind != CValueAt::CellCopy)
        return nullptr;
    for (const CLoopArray& a : loop->Arrays())
        if (a.cell == array.cell && a.count == k)
            return &a;
    return nullptr;
}

void CRunEmitter::HoistedElement(const CLoopArray& a, int32_t k, int32_t indicesEnd) {
    ElementAt(a.dims, k, indicesEnd);
    e.Add(Reg::rdx, a.elements);
}

void CRunEmitter::ElementAt(Reg dims, int32_t k, int32_t indicesEnd) {
    for (int32_t t = 0; t < k; ++t) {
        const CValueAt index = Slot(indicesEnd - k + t);
        const Mem dim = At(dims, 4 * t);
        Reg value = Reg::rax;
        if (index.kind == CValueAt::Constant) {
            if (index.constant < 0) {
                BailAlways();
                continue;
            }
            e.Cmp32(dim, index.constant);
            BailIf(::Cond::be); // the index is not below the size
        } else {
            value = index.kind == CValueAt::Register ? index.reg : Temporary();
            if (index.kind != CValueAt::Register)
                Fetch(index, value);
            e.Cmp32(value, dim);
            BailIf(::Cond::ae); // a negative one too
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
}

} // namespace native
