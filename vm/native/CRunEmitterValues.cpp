// The values of a run and their registers: where each value is, what is known of its tag, the
// registers it holds, and how values get to their cells.
#include "CRunEmitter.h"

#include "NativeCells.h"

namespace native {

namespace {

// The registers the values may take; rax, rdx, r11, xmm14 and xmm15 stay free for the commands'
// own use.
constexpr Reg kPool[] = {Reg::rcx, Reg::rsi, Reg::rdi, Reg::r8, Reg::r9, Reg::r10};
constexpr Xmm kRealPool[] = {Xmm::xmm0, Xmm::xmm1, Xmm::xmm2, Xmm::xmm3,
                             Xmm::xmm4, Xmm::xmm5, Xmm::xmm6, Xmm::xmm7};

} // namespace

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
