// The straight runs' code: each run's entry and its commands in order, the jumps, returns and
// argument checks that end or open a routine, and the bails.
#include "CRunEmitter.h"

#include "NativeCells.h"
#include "NativeFrames.h"
#include "vm/Assert.h"
#include "vm/CFrameRecord.h"

namespace native {

namespace {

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

} // namespace

void EmitRuns(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
              const CStraightRuns& runs, const CCellKinds& kinds,
              const std::vector<CRunEntry>& runEntries, std::vector<size_t>& entries,
              std::vector<CRunEmitter::CBail>& bails) {
    for (const CRunEntry& entry : runEntries) {
        stubs.Mark(CCodeMark::Kind::Run, entry.first, runs.End(entry.first) - 1);
        e.Patch(entry.jump, e.Size());
        entries[static_cast<size_t>(entry.first)] = e.Size();
        CRunEmitter(e, stubs, code, runs, kinds, entry.first, bails).Emit(entry.jump + 4);
    }
}

void EmitBails(CX64Emitter& e, CNativeStubs& stubs, const std::vector<CRunEmitter::CBail>& bails) {
    for (const CRunEmitter::CBail& b : bails)
        CRunEmitter::EmitBail(e, stubs, b);
}

CRunEmitter::CRunEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                         const CStraightRuns& runs, const CCellKinds& kinds, int32_t first,
                         std::vector<CBail>& bails, CLoopBlocks* loop, int32_t end)
    : e(e), stubs(stubs), code(code), runs(runs), kinds(kinds), loop(loop), first(first),
      end(loop != nullptr ? end : runs.End(first)),
      realRun(WorksWithReals(code, kinds, first, this->end)), bails(bails) {}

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

// The cells' registers hold what the loop stored there: the registers of integers keep their
// upper halves zero, and the tags in the cells are the ones the loop's entry found and its stores
// kept, so only the payloads go back. The loop may have taken the limit register for a cell or an
// array.
void CRunEmitter::WriteBack(CX64Emitter& e, CNativeStubs& stubs,
                            const std::vector<CLoopCell>& cells) {
    for (const CLoopCell& c : cells) {
        if (!c.homed || !c.stored)
            continue;
        if (c.real)
            e.Movs(SseWidth::Double, Payload(kMemory, c.cell), c.xmm);
        else
            e.Mov(Payload(kMemory, c.cell), c.reg);
    }
    stubs.RestoreLimit();
}

void CRunEmitter::EmitBlock() {
    for (const CLoopCell& c : loop->Cells()) {
        if (c.homed)
            c.real ? ++realUses[static_cast<size_t>(c.xmm)] : ++uses[static_cast<size_t>(c.reg)];
        else
            cellTags[c.cell] = c.real ? CValueAt::Tag::Real64 : CValueAt::Tag::Integer;
    }
    for (const CLoopArray& a : loop->Arrays()) {
        ++uses[static_cast<size_t>(a.elements)];
        ++uses[static_cast<size_t>(a.dims)];
    }
    writeBack = loop->Cells();
    for (int32_t i = first; i < end; ++i)
        Command(i);
    if (!MayLeave(code[end - 1].opcode)) {
        Leave();
        loop->FallThrough(end - 1);
    }
}

void CRunEmitter::EmitBail(CX64Emitter& e, CNativeStubs& stubs, const CBail& bail) {
    stubs.Mark(CCodeMark::Kind::Bail, bail.command);
    e.Patch(bail.at, e.Size());
    Materialize(e, bail.values);
    if (bail.loop)
        WriteBack(e, stubs, bail.cells);
    if (bail.depth != 0)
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
    case Opcode::Call: InlineCall(c); return;
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...) case Opcode::name:
#include "vm/Opcodes.def"
#undef KAVRO_OPCODE
        Binary(c.opcode);
        return;
    default: KAVRO_ASSERT(!"a run holds only the commands above (CStraightRuns)"); return;
    }
}

// The stack made real and the top register where the jump leaves it.
void CRunEmitter::Jump(int32_t i) {
    Leave();
    if (loop != nullptr)
        loop->Branch(i, code[i].operand.Number(), std::nullopt);
    else
        stubs.JumpTo(i, code[i].operand.Number());
}

void CRunEmitter::Cond(int32_t i) {
    const CTest test = PopCondition();
    const int32_t target = code[i].operand.Number();
    if (loop != nullptr) {
        if (test.how != CCondition::Never)
            loop->Branch(i, target,
                         test.how == CCondition::Dynamic ? std::optional(test.jumpIf)
                                                         : std::nullopt);
        if (test.how != CCondition::Always)
            loop->FallThrough(i);
        return;
    }
    if (test.how == CCondition::Dynamic)
        stubs.ToCommand(e.Jcc(Inverse(test.jumpIf)), i + 1);
    if (test.how == CCondition::Never)
        stubs.ToCommand(e.Jmp(), i + 1);
    else
        stubs.JumpTo(i, target);
}

// A return of n arguments: the checks of the command's own code, then the result straight from
// where the run holds it into the first argument's cell.
void CRunEmitter::Ret(int32_t i) {
    const int32_t n = ReturnCount(code[i]);
    const int32_t p = Depth(); // the result on top, the frame record below it
    CValueAt result = stack.back();
    stack.pop_back();
    SpillAll();
    stack.push_back(result);
    snapshot = Virtual(); // the result, if it is not in its cell yet
    ReturnChecks(e, p, n, *this);
    ReleaseArguments(e, stubs, p, n);
    KAVRO_ASSERT(result.position == p + CFrameRecord::kResultAtReturn);
    // One in its cell is moved, not copied: the return empties the result's cell.
    Write(e, result, Cell(kTop, p + CFrameRecord::FirstArgumentAtReturn(n)));
    for (CValueAt& v : stack)
        Forget(v);
    stack.clear();
    ReturnJump(e, p, n, i, stubs.ReturnTo());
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
    BailIf(::Cond::ne);
}

// The value popped and, when it is not known, left tested in the flags; the stack made real and
// the top register where the jump leaves it.
CRunEmitter::CTest CRunEmitter::PopCondition() {
    CTest test;
    const CValueAt v = Pop();
    if (v.kind == CValueAt::Comparison) { // made after the stack, which writes no flags
        Leave();
        test.jumpIf = MakeComparison(v);
        Forget(v);
        return test;
    }
    if (v.kind == CValueAt::Constant)
        test.how = v.constant != 0 ? CCondition::Always : CCondition::Never;
    else
        Fetch(v, Reg::rax);
    Forget(v);
    Leave();
    if (test.how == CCondition::Dynamic)
        e.Test32(Reg::rax, Reg::rax);
    return test;
}

} // namespace native
