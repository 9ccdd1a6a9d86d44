// The values of a run and their registers: where each value is, what is known of its tag, the
// registers it holds, and how values get to their cells.
#include "CRunEmitter.h"

#include "NativeCells.h"
#include "vm/Assert.h"

namespace native {

namespace {

// The registers the values may take; rax, rdx, r11, xmm14 and xmm15 stay free for the commands'
// own use.
constexpr Reg kPool[] = {Reg::rcx, Reg::rsi, Reg::rdi, Reg::r8, Reg::r9, Reg::r10};
constexpr Xmm kRealPool[] = {Xmm::xmm0, Xmm::xmm1, Xmm::xmm2, Xmm::xmm3,
                             Xmm::xmm4, Xmm::xmm5, Xmm::xmm6, Xmm::xmm7};

} // namespace

namespace {

// The registers a value holds, each counted as `count` says.
template <typename Count>
void Registers(const CRunEmitter::CValueAt& v, Count&& count) {
    using V = CRunEmitter::CValueAt;
    switch (v.kind) {
    case V::Register: count(&v.reg, nullptr); break;
    case V::RealRegister: count(nullptr, &v.xmm); break;
    case V::Comparison:
        if (v.realComparison)
            count(nullptr, &v.xmm);
        else
            count(&v.reg, nullptr);
        if (v.other == V::Other::Register)
            count(&v.otherReg, nullptr);
        if (v.other == V::Other::RealRegister)
            count(nullptr, &v.otherXmm);
        break;
    default: break;
    }
}

} // namespace

// Before a command: two registers of each kind free (spilling what must go), and its bail's
// snapshot.
void CRunEmitter::Prepare(int32_t i) {
    command = i;
    while (FreeRegisters() < 2 || FreeRealRegisters() < 2) {
        const bool general = FreeRegisters() < 2;
        if (!cellValues.empty()) { // forgetting what a cell holds costs nothing
            Forget(cellValues.begin()->second);
            cellValues.erase(cellValues.begin());
            continue;
        }
        // A value whose register nothing else holds: a copy of a loop's cell frees none.
        CValueAt* spilled = nullptr;
        for (CValueAt& v : stack) {
            bool frees = false;
            Registers(v, [&](const Reg* r, const Xmm* x) {
                frees = frees || (general && r != nullptr && uses[static_cast<size_t>(*r)] == 1) ||
                        (!general && x != nullptr && realUses[static_cast<size_t>(*x)] == 1);
            });
            if (frees) {
                spilled = &v;
                break;
            }
        }
        KAVRO_ASSERT(spilled != nullptr); // a loop's registers leave the pool two
        if (spilled == nullptr)
            break;
        Spill(*spilled);
    }
    snapshot = Virtual();
    snapshotDepth = Depth();
}

void CRunEmitter::BailIf(::Cond c) {
    bails.push_back(
        {e.Jcc(c), command, snapshotDepth, snapshot, false, writeBack, loop != nullptr});
}

void CRunEmitter::BailAlways() {
    bails.push_back({e.Jmp(), command, snapshotDepth, snapshot, false, writeBack, loop != nullptr});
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
    KAVRO_ASSERT(!"a free SSE register: Prepare keeps two");
    return kScratch;
}

Reg CRunEmitter::Allocate() {
    for (Reg r : kPool)
        if (uses[static_cast<size_t>(r)] == 0) {
            uses[static_cast<size_t>(r)] = 1;
            return r;
        }
    KAVRO_ASSERT(!"a free register: Prepare keeps two");
    return Reg::r11;
}

// A pool register for a moment: Prepare left two free.
Reg CRunEmitter::Temporary() {
    for (Reg r : kPool)
        if (uses[static_cast<size_t>(r)] == 0)
            return r;
    KAVRO_ASSERT(!"a free register: Prepare keeps two");
    return Reg::r11;
}

void CRunEmitter::Forget(const CValueAt& v) {
    Registers(v, [this](const Reg* r, const Xmm* x) {
        int& n = r != nullptr ? uses[static_cast<size_t>(*r)] : realUses[static_cast<size_t>(*x)];
        KAVRO_ASSERT(n > 0);
        --n;
    });
}

void CRunEmitter::Share(const CValueAt& v) {
    Registers(v, [this](const Reg* r, const Xmm* x) {
        ++(r != nullptr ? uses[static_cast<size_t>(*r)] : realUses[static_cast<size_t>(*x)]);
    });
}

::Cond EmitComparison(CX64Emitter& e, const CRunEmitter::CValueAt& v) {
    using V = CRunEmitter::CValueAt;
    if (v.realComparison)
        e.Ucomis(SseWidth::Double, v.xmm, v.otherXmm);
    else if (v.other == V::Other::Constant)
        e.Cmp32(v.reg, v.constant);
    else
        e.Cmp32(v.reg, v.otherReg);
    return v.holds;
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
    if (v.IsReal()) { // the interpreter reports it
        BailAlways();
        return;
    }
    switch (v.kind) {
    case CValueAt::RealRegister: return;
    case CValueAt::Constant: e.MovImm32(to, static_cast<uint32_t>(v.constant)); return;
    case CValueAt::Comparison:
        e.Setcc(EmitComparison(e, v), to);
        e.Movzx8(to, to);
        return;
    case CValueAt::Register:
        if (v.reg != to)
            e.Mov32(to, v.reg);
        return;
    case CValueAt::Cell:
    case CValueAt::CellCopy: e.Mov32(to, PayloadOf(CheckedCell(v, kInteger))); return;
    }
}

Mem CRunEmitter::CheckedCell(const CValueAt& v, int32_t tag) {
    const Mem cell = CellOf(v);
    const CValueAt::Tag checked = tag == kInteger ? CValueAt::Tag::Integer : CValueAt::Tag::Real64;
    if (v.tag == checked)
        return cell;
    e.Cmp32(cell, tag);
    BailIf(::Cond::ne);
    if (v.kind == CValueAt::CellCopy) // and so it stays until the run stores there
        Learn(v.cell, checked);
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
    if (left.IsReal() || right.IsReal())
        return true;
    return !left.IsInteger() && !right.IsInteger() && (guessed(left) || guessed(right));
}

// Whether an operation on the two looks at their tags as the code runs: neither is known, or
// guessed, to be an integer, and one is in a stack cell of unknown tag or a variable that holds
// integers and reals both.
bool CRunEmitter::SeenAtRunTime(const CValueAt& left, const CValueAt& right) const {
    const auto integer = [this](const CValueAt& v) {
        return v.IsInteger() || (v.kind == CValueAt::CellCopy && kinds.Integer(v.cell));
    };
    const auto vague = [this](const CValueAt& v) {
        return v.IsUnknownCell() || (v.kind == CValueAt::CellCopy &&
                                     v.tag == CValueAt::Tag::Unknown && kinds.Mixed(v.cell));
    };
    return !integer(left) && !integer(right) && (vague(left) || vague(right));
}

CRunEmitter::CValueAt::Tag CRunEmitter::TagOf(int32_t m) const {
    const auto known = cellTags.find(m);
    return known != cellTags.end() ? known->second : CValueAt::Tag::Unknown;
}

void CRunEmitter::Learn(int32_t m, CValueAt::Tag tag) {
    cellTags[m] = tag;
    for (CValueAt& v : stack)
        if (v.kind == CValueAt::CellCopy && v.cell == m)
            v.tag = tag;
}

void CRunEmitter::Know(int32_t m, CValueAt::Tag tag) {
    if (tag == CValueAt::Tag::Unknown)
        cellTags.erase(m);
    else
        cellTags[m] = tag;
}

void CRunEmitter::ForgetCellValue(int32_t m) {
    if (const auto old = cellValues.find(m); old != cellValues.end()) {
        Forget(old->second);
        cellValues.erase(old);
    }
}

// The stack's copies of memory cell m become real before the run stores into it. The bails
// after this point find them in their cells: were they still in the snapshot, a bail would copy
// them again over the copies made here, and an array would keep a reference that no cell holds.
void CRunEmitter::CopyOut(int32_t m) {
    bool copied = false;
    for (CValueAt& v : stack)
        if (v.kind == CValueAt::CellCopy && v.cell == m) {
            Spill(v);
            copied = true;
        }
    if (copied)
        snapshot = Virtual();
}

void CRunEmitter::Spill(CValueAt& v) {
    Write(e, v, Cell(kTop, v.position));
    v.tag = v.Known();
    Forget(v);
    v.kind = CValueAt::Cell;
}

// Frame cells may be stack positions of this run: before touching one, the stack is real.
void CRunEmitter::SpillAll() {
    for (CValueAt& v : stack)
        if (v.kind != CValueAt::Cell)
            Spill(v);
    snapshot.clear(); // nothing virtual is left for a bail to write
}

// The end of the run: every value in its cell, the top register where the run leaves it.
void CRunEmitter::Leave() {
    Materialize(e, Virtual());
    for (CValueAt& v : stack)
        Forget(v);
    if (Depth() != 0)
        e.Lea(kTop, Cell(kTop, Depth()));
    stack.clear();
}

Mem CRunEmitter::CellOf(const CValueAt& v) {
    return v.kind == CValueAt::CellCopy ? Cell(kMemory, v.cell) : Cell(kTop, v.position);
}

void CRunEmitter::Write(CX64Emitter& e, const CValueAt& v, Mem to, Reg a, Reg b) {
    switch (v.kind) {
    case CValueAt::Cell: // known to be no array: its tag and payload written, else moved
        if (v.tag == CValueAt::Tag::Unknown) {
            Move(e, to, CellOf(v), a, b);
            return;
        }
        SetTag(e, to, v.tag == CValueAt::Tag::Real64 ? kReal64 : kInteger);
        e.Mov(a, PayloadOf(CellOf(v)));
        e.Mov(PayloadOf(to), a);
        return;
    case CValueAt::CellCopy:
        CopyValue(e, to, CellOf(v), v.tag != CValueAt::Tag::Unknown, a, b);
        return;
    case CValueAt::RealRegister:
        SetTag(e, to, kReal64);
        e.Movs(SseWidth::Double, PayloadOf(to), v.xmm);
        return;
    case CValueAt::Constant:
        SetTag(e, to, kInteger);
        e.Mov64Imm(PayloadOf(to), v.constant);
        return;
    case CValueAt::Register:
        SetTag(e, to, kInteger);
        e.Mov(PayloadOf(to), v.reg);
        return;
    case CValueAt::Comparison:
        e.Setcc(EmitComparison(e, v), a);
        e.Movzx8(a, a);
        SetTag(e, to, kInteger);
        e.Mov(PayloadOf(to), a);
        return;
    }
}

void CRunEmitter::Materialize(CX64Emitter& e, const std::vector<CValueAt>& values) {
    for (const CValueAt& v : values)
        if (v.kind != CValueAt::Cell)
            Write(e, v, Cell(kTop, v.position));
}

void CRunEmitter::CopyValue(CX64Emitter& e, Mem to, Mem from, bool tagKnown, Reg a, Reg b) {
    if (tagKnown) // no array
        Move(e, to, from, a, b);
    else
        Copy(e, to, from, a, b);
}

} // namespace native
