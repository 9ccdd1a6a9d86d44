#include "CLoopEmitter.h"

#include <algorithm>

#include "NativeCells.h"
#include "vm/Assert.h"

namespace native {

namespace {

// rbp, and four of the six pool registers: the blocks keep two for their values at least.
constexpr Reg kIntegerHomes[] = {Reg::rbp, Reg::r10, Reg::r9, Reg::r8, Reg::rdi};
constexpr Xmm kRealHomes[] = {Xmm::xmm8, Xmm::xmm9, Xmm::xmm10, Xmm::xmm11, Xmm::xmm12, Xmm::xmm13};

} // namespace

void EmitLoops(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
               const CStraightRuns& runs, const CCellKinds& kinds,
               const std::vector<CLoopRegion>& regions, std::vector<CRunEmitter::CBail>& bails,
               std::vector<size_t>& entries) {
    for (const CLoopRegion& region : regions)
        CLoopEmitter(e, stubs, code, runs, kinds, region, bails).Emit(entries);
}

CLoopEmitter::CLoopEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                           const CStraightRuns& runs, const CCellKinds& kinds,
                           const CLoopRegion& region, std::vector<CRunEmitter::CBail>& bails)
    : e(e), stubs(stubs), code(code), runs(runs), kinds(kinds), region(region), bails(bails) {
    ChooseCells();
}

void CLoopEmitter::ChooseCells() {
    std::map<int32_t, int> uses;
    for (int32_t i = region.first; i <= region.last; ++i)
        if (code[i].operand.GetType() == ValueType::Reference)
            ++uses[code[i].operand.Number()];
    const auto add = [&](const std::vector<int32_t>& from, bool stored) {
        std::vector<int32_t> order = from;
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return uses[a] > uses[b]; });
        for (int32_t m : order) {
            CLoopCell c;
            c.cell = m;
            c.real = kinds.Real(m);
            c.stored = stored;
            cells.push_back(c);
        }
    };
    add(region.stored, true);
    add(region.read, false);
    size_t integers = 0, reals = 0;
    const auto home = [&](CLoopCell& c, size_t homes) {
        if (c.real && reals < std::size(kRealHomes)) {
            c.homed = true;
            c.xmm = kRealHomes[reals++];
        } else if (!c.real && integers < homes) {
            c.homed = true;
            c.reg = kIntegerHomes[integers++];
        }
    };
    for (CLoopCell& c : cells)
        if (c.stored)
            home(c, std::size(kIntegerHomes));
    // The arrays and the cells only read leave the blocks a third register: with two, a value
    // the blocks keep in one goes to the stack before the next command, and a cell only read is
    // as good in memory, its tag looked at on entry.
    const size_t shared = std::size(kIntegerHomes) - 1;
    for (const CLoopRegion::CArrayUse& use : region.arrays) {
        if (integers + 2 > shared)
            break;
        arrays.push_back(
            {use.cell, use.count, kIntegerHomes[integers], kIntegerHomes[integers + 1]});
        integers += 2;
    }
    for (CLoopCell& c : cells)
        if (!c.stored)
            home(c, shared);
    // A stored cell without a register is an ordinary one: its stores may change its tag.
    std::erase_if(cells, [](const CLoopCell& c) { return c.stored && !c.homed; });
}

void CLoopEmitter::Emit(std::vector<size_t>& entries) {
    for (int32_t x : region.entries) {
        const size_t fallback = entries[static_cast<size_t>(x)];
        entries[static_cast<size_t>(x)] = e.Size();
        Entry(x, fallback);
    }
    stubs.Mark(CCodeMark::Kind::Loop, region.first, region.last);
    for (size_t k = 0; k < region.blocks.size(); ++k) {
        blockAt[region.blocks[k]] = e.Size();
        CRunEmitter(e, stubs, code, runs, kinds, region.blocks[k], bails, this, region.BlockEnd(k))
            .EmitBlock();
    }
    for (const auto& [at, block] : toBlock)
        e.Patch(at, blockAt.at(block));
    EmitWaysOut();
}

void CLoopEmitter::Entry(int32_t command, size_t fallback) {
    stubs.Mark(CCodeMark::Kind::LoopEntry, command);
    if (region.highest >= 0) {
        e.Lea(Reg::rax, Cell(kTop, region.highest));
        e.Cmp(Reg::rax, kLimit);
        e.JccTo(Cond::ae, fallback);
    }
    for (const CLoopCell& c : cells) {
        e.Cmp32(Cell(kMemory, c.cell), c.real ? kReal64 : kInteger);
        e.JccTo(Cond::ne, fallback);
    }
    for (const CLoopArray& a : arrays) {
        e.Cmp32(Cell(kMemory, a.cell), kArray);
        e.JccTo(Cond::ne, fallback);
        e.Mov(Reg::rax, Payload(kMemory, a.cell));
        e.Cmp32(ArrayField(Reg::rax, &CVMArray::DimCountOffset), a.count);
        e.JccTo(Cond::ne, fallback);
    }
    // Only now the registers change: rbp was the room's limit.
    for (const CLoopArray& a : arrays) {
        e.Mov(Reg::rax, Payload(kMemory, a.cell));
        e.Mov(a.elements, ArrayField(Reg::rax, &CVMArray::ElementsOffset));
        e.Mov(a.dims, ArrayField(Reg::rax, &CVMArray::DimsOffset));
    }
    for (const CLoopCell& c : cells) {
        if (!c.homed)
            continue;
        if (c.real)
            e.Movs(SseWidth::Double, c.xmm, Payload(kMemory, c.cell));
        else
            e.Mov32(c.reg, Payload(kMemory, c.cell));
    }
    toBlock.push_back({e.Jmp(), command});
}

int32_t CLoopEmitter::Threaded(int32_t target) const {
    for (int32_t steps = region.first; steps <= region.last && region.Holds(target); ++steps) {
        const CVMCommand& c = code[target];
        if (c.opcode != Opcode::Jump || c.operand.GetType() != ValueType::Label ||
            !region.Holds(c.operand.Number()) || c.operand.Number() == target)
            break;
        target = c.operand.Number();
    }
    return target;
}

void CLoopEmitter::Branch(int32_t from, int32_t target, std::optional<Cond> c) {
    if (region.Holds(target))
        target = Threaded(target);
    if (!region.Holds(target)) { // out of the loop
        waysOut.push_back({{c ? e.Jcc(*c) : e.Jmp()}, from, target});
        return;
    }
    if (target > from) {
        toBlock.push_back({c ? e.Jcc(*c) : e.Jmp(), target});
        return;
    }
    // A jump back: the state looked at first, by the jump back itself at its end.
    const size_t skip = c ? e.Jcc(Inverse(*c)) : 0;
    CWayOut leave{{}, from, target};
    toBlock.push_back({stubs.PollBack(leave.at), target});
    waysOut.push_back(std::move(leave));
    if (c)
        e.Patch(skip, e.Size());
}

void CLoopEmitter::FallThrough(int32_t from) {
    if (!region.Holds(from + 1))
        Branch(from, from + 1, std::nullopt);
}

void CLoopEmitter::EmitWaysOut() {
    for (const CWayOut& w : waysOut) {
        stubs.Mark(CCodeMark::Kind::LoopExit, w.from);
        for (size_t at : w.at)
            e.Patch(at, e.Size());
        CRunEmitter::WriteBack(e, stubs, cells);
        stubs.JumpTo(w.from, w.target);
    }
}

} // namespace native
