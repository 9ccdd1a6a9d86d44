#include "CRunEmitter.h"

#include "NativeCells.h"
#include "NativeFrames.h"
#include "NativeIntegers.h"

namespace native {

namespace {

// The registers the values may take; rax, rdx and r11 stay free for the commands' own use.
constexpr Reg kPool[] = {Reg::rcx, Reg::rsi, Reg::rdi, Reg::r8, Reg::r9, Reg::r10};

} // namespace

void EmitRuns(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
              const CStraightRuns& runs, const std::vector<CRunEntry>& runEntries,
              std::vector<size_t>& entries) {
    std::vector<CRunEmitter::CBail> bails;
    for (const CRunEntry& entry : runEntries) {
        e.Patch(entry.jump, e.Size());
        entries[static_cast<size_t>(entry.first)] = e.Size();
        CRunEmitter(e, stubs, code, runs, entry.first, bails).Emit(entry.jump + 4);
    }
    for (const CRunEmitter::CBail& b : bails)
        CRunEmitter::EmitBail(e, stubs, b);
}

CRunEmitter::CRunEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                         const CStraightRuns& runs, int32_t first, std::vector<CBail>& bails)
    : e(e), stubs(stubs), code(code), runs(runs), first(first), end(runs.End(first)), bails(bails) {
}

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
    if (!EndsRun(code[end - 1].opcode)) {
        Leave();
        stubs.ToCommand(e.Jmp(), end);
    }
}

void CRunEmitter::EmitBail(CX64Emitter& e, CNativeStubs& stubs, const CBail& bail) {
    e.Patch(bail.at, e.Size());
    Materialize(e, bail.values);
    e.Lea(kTop, Cell(kTop, bail.depth));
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
    const int32_t p = Depth(); // the result at p - 1, the label, the frame, the count below
    CValueAt result = stack.back();
    stack.pop_back();
    MakeReal();
    stack.push_back(result);
    snapshot = Virtual(); // the result, if it is not in its cell yet
    ReturnChecks(e, p, n, *this);
    const int32_t to = p - 4 - n;
    switch (result.kind) {
    case CValueAt::Cell: // moved, not copied
        Move(e, Cell(kTop, to), Cell(kTop, p - 1), Reg::rax, Reg::rdx);
        break;
    case CValueAt::CellCopy:
        CopyValue(e, Cell(kTop, to), Cell(kMemory, result.cell), result.integer);
        break;
    case CValueAt::Constant:
    case CValueAt::Register: {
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
    const CValueAt count = Slot(Depth() - 3);
    if (count.kind == CValueAt::Constant) {
        if (count.constant != n)
            BailAlways();
        return;
    }
    Fetch(count, Reg::rax);
    e.Cmp32(Reg::rax, n);
    If(::Cond::ne);
}

// [indices…, k, array] -> element. Only the array of a variable, read in its cell.
void CRunEmitter::LoadArr(int32_t i, int32_t k) {
    const CValueAt array = Slot(Depth() - 1);
    if (array.kind != CValueAt::CellCopy) {
        BailAlways();
        for (int32_t n = 0; n < k + 2; ++n)
            Forget(Pop());
        PushValue(CValueAt{});
        return;
    }
    Element(array.cell, k, Depth() - 2);
    CValueAt result;
    if (runs.ReadInRun(i, end)) { // read as an integer by this run
        e.Cmp32(Cell(Reg::rdx, 0), kInteger);
        If(::Cond::ne);
        result.kind = CValueAt::Register;
    }
    for (int32_t n = 0; n < k + 2; ++n)
        Forget(Pop());
    if (result.kind == CValueAt::Register) {
        result.reg = Allocate();
        e.Mov32(result.reg, Payload(Reg::rdx, 0));
    } else { // left on the stack as it is
        Copy(e, Cell(kTop, Depth()), Cell(Reg::rdx, 0), Reg::rax, Reg::r11);
    }
    PushValue(result);
}

// [indices…, k, value, array] -> nothing.
void CRunEmitter::StoreArr(int32_t k) {
    const CValueAt array = Slot(Depth() - 1);
    const CValueAt value = Slot(Depth() - 2); // a copy: Slot may grow the stack at its front
    if (array.kind != CValueAt::CellCopy ||
        (value.kind == CValueAt::CellCopy && value.cell == array.cell)) {
        BailAlways();
    } else {
        if (value.kind == CValueAt::Cell && !value.integer) {
            e.Cmp32(Cell(kTop, value.position), kInteger);
            If(::Cond::ne);
        }
        Element(array.cell, k, Depth() - 3); // rax = the array, rdx = the element
        const Mem holds = ArrayField(Reg::rax, &CVMArray::HoldsArraysOffset);
        if (value.kind == CValueAt::CellCopy && !value.integer) {
            e.Cmp32(Cell(kMemory, value.cell), kArray);
            const size_t notArray = e.Jcc(::Cond::ne);
            e.Mov32Imm(holds, 1);
            e.Patch(notArray, e.Size());
        }
        // The old element would need a release; an array that never held one has none.
        e.Cmp32(holds, 0);
        const size_t none = e.Jcc(::Cond::e);
        e.Cmp32(Cell(Reg::rdx, 0), kArray);
        If(::Cond::e);
        e.Patch(none, e.Size());
        switch (value.kind) {
        case CValueAt::Constant:
            SetTag(e, Cell(Reg::rdx, 0), kInteger);
            e.Mov64Imm(Payload(Reg::rdx, 0), value.constant);
            break;
        case CValueAt::Register:
            SetTag(e, Cell(Reg::rdx, 0), kInteger);
            e.Mov(Payload(Reg::rdx, 0), value.reg);
            break;
        case CValueAt::CellCopy: // another variable's value, an array with a reference
            e.Mov(Reg::r11, Reg::rdx);
            CopyValue(e, Cell(Reg::r11, 0), Cell(kMemory, value.cell), value.integer);
            break;
        case CValueAt::Cell:
            SetTag(e, Cell(Reg::rdx, 0), kInteger);
            e.Mov32(Reg::rax, Payload(kTop, value.position));
            e.Mov(Payload(Reg::rdx, 0), Reg::rax);
            break;
        }
    }
    for (int32_t n = 0; n < k + 3; ++n)
        Forget(Pop());
}

void CRunEmitter::Unary(Opcode op) {
    const CValueAt v = Slot(Depth() - 1);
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
    // Every check first: a bail finds nothing changed.
    Fetch(left, Reg::rax);
    const bool constant = right.kind == CValueAt::Constant;
    if (!constant)
        Fetch(right, Reg::r11);
    const COperand operand =
        constant ? COperand::Immediate(right.constant, Reg::r11) : COperand::In(Reg::r11);
    native::Binary(e, op, Reg::rax, operand, Reg::rdx, *this);
    Forget(Pop());
    Forget(Pop());
    CValueAt result;
    result.kind = CValueAt::Register;
    result.reg = Allocate();
    e.Mov32(result.reg, Reg::rax);
    PushValue(result);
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
    PushValue(v);
}

void CRunEmitter::LoadParameter(int32_t index) {
    MakeReal();
    ParameterCell(e, index, Cell(kTop, Depth()), *this);
    e.Cmp32(Cell(Reg::rax, 0), kInteger);
    If(::Cond::ne);
    CValueAt v;
    v.kind = CValueAt::Register;
    v.reg = Allocate();
    e.Mov32(v.reg, Payload(Reg::rax, 0));
    PushValue(v);
}

void CRunEmitter::StoreCell(int32_t m) {
    CopyOut(m);
    CValueAt& top = Slot(Depth() - 1);
    if (top.kind == CValueAt::Cell && !top.integer) { // an unknown value: as the interpreter does
        e.Cmp32(Cell(kTop, top.position), kInteger);
        If(::Cond::ne);
        top.integer = true;
    }
    if (!cellIntegers.count(m)) { // the cell's old value may be an array to release
        e.Cmp32(Cell(kMemory, m), kArray);
        If(::Cond::e);
    }
    const CValueAt v = Pop();
    if (v.kind == CValueAt::CellCopy) { // one variable into another, an array with a reference
        CopyValue(e, Cell(kMemory, m), Cell(kMemory, v.cell), v.integer);
        if (v.integer)
            cellIntegers.insert(m);
        else
            cellIntegers.erase(m);
    } else {
        SetTag(e, Cell(kMemory, m), kInteger);
        if (v.kind == CValueAt::Constant) {
            e.Mov64Imm(Payload(kMemory, m), v.constant);
        } else if (v.kind == CValueAt::Register) {
            e.Mov(Payload(kMemory, m), v.reg);
        } else {
            e.Mov32(Reg::rax, Payload(kTop, v.position));
            e.Mov(Payload(kMemory, m), Reg::rax);
        }
        cellIntegers.insert(m);
    }
    if (const auto old = cellValues.find(m); old != cellValues.end()) {
        Forget(old->second);
        cellValues.erase(old);
    }
    if (v.kind == CValueAt::Constant || v.kind == CValueAt::Register)
        cellValues[m] = v; // the popped value's use passes to the cell
}

void CRunEmitter::StoreParameter(int32_t index) {
    MakeReal();
    CValueAt& top = Slot(Depth() - 1);
    if (!top.integer) {
        e.Cmp32(Cell(kTop, top.position), kInteger);
        If(::Cond::ne);
    }
    ParameterCell(e, index, Cell(kTop, Depth() - 1), *this); // against the lowered count
    e.Cmp32(Cell(Reg::rax, 0), kArray);
    If(::Cond::e);
    const int32_t p = Depth() - 1;
    SetTag(e, Cell(Reg::rax, 0), kInteger);
    e.Mov32(Reg::rdx, Payload(kTop, p));
    e.Mov(Payload(Reg::rax, 0), Reg::rdx);
    Pop();
    for (CValueAt& v : stack) // it may have written over one of them
        v.integer = false;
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

void CRunEmitter::Element(int32_t m, int32_t k, int32_t indicesEnd) {
    e.Cmp32(Cell(kMemory, m), kArray);
    If(::Cond::ne);
    e.Mov(Reg::rax, Payload(kMemory, m));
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

// Before a command: two registers free (spilling what must go), and its bail's snapshot.
void CRunEmitter::Prepare(int32_t i) {
    command = i;
    while (FreeRegisters() < 2) {
        if (!cellValues.empty()) { // forgetting what a cell holds costs nothing
            Forget(cellValues.begin()->second);
            cellValues.erase(cellValues.begin());
            continue;
        }
        for (CValueAt& v : stack)
            if (v.kind == CValueAt::Register) {
                Materialize(e, {v});
                Forget(v);
                v.kind = CValueAt::Cell;
                v.integer = true;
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
}

void CRunEmitter::Share(const CValueAt& v) {
    if (v.kind == CValueAt::Register)
        ++uses[static_cast<size_t>(v.reg)];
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
    switch (v.kind) {
    case CValueAt::Constant: e.MovImm32(to, static_cast<uint32_t>(v.constant)); return;
    case CValueAt::Register:
        if (v.reg != to)
            e.Mov32(to, v.reg);
        return;
    case CValueAt::Cell:
    case CValueAt::CellCopy: {
        const Mem cell = v.kind == CValueAt::Cell ? Cell(kTop, v.position) : Cell(kMemory, v.cell);
        if (!v.integer) {
            e.Cmp32(cell, kInteger);
            If(::Cond::ne);
            if (v.kind == CValueAt::CellCopy) // and so it stays until the run stores there
                KnowInteger(v.cell);
        }
        e.Mov32(to, PayloadOf(cell));
        return;
    }
    }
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
            CopyValue(e, cell, Cell(kMemory, v.cell), v.integer);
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
