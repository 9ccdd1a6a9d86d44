#include "CLoopRegions.h"

#include <algorithm>
#include <map>
#include <set>

#include "vm/Interpreter.h"

namespace native {

namespace {

// Commands a region holds: those of runs, but nothing that opens or closes a frame.
bool InRegion(const CVMCommand& c) {
    return c.opcode != Opcode::Assert && c.opcode != Opcode::Ret;
}

} // namespace

int32_t CLoopRegions::Threaded(const CVMCommand* code, int32_t count, int32_t target) {
    for (int32_t steps = 0; steps < count && InBounds(target, count); ++steps) {
        const CVMCommand& c = code[target];
        if (c.opcode != Opcode::Jump || c.operand.GetType() != ValueType::Label ||
            !InBounds(c.operand.Number(), count) || c.operand.Number() == target)
            break;
        target = c.operand.Number();
    }
    return target;
}

int32_t CLoopRegions::BackTo(const CVMCommand* code, int32_t count, int32_t i) {
    const CVMCommand& c = code[i];
    if ((c.opcode != Opcode::Jump && c.opcode != Opcode::Cond) ||
        c.operand.GetType() != ValueType::Label || !InBounds(c.operand.Number(), count))
        return -1;
    const int32_t head = Threaded(code, count, c.operand.Number());
    return head <= i ? head : -1;
}

// A loop's head and its last jump back: a conditional's branch that jumps back to the exit jump
// before it goes on to the head through it, and is one of the loop's jumps back.
CLoopRegions::CLoopRegions(const CVMCommand* code, int32_t count, const CStraightRuns& runs,
                           const CCellKinds& kinds) {
    const std::vector<bool> target = JumpTargets(code, count);
    std::map<int32_t, int32_t> lastBack;
    for (int32_t i = 0; i < count; ++i)
        if (const int32_t head = BackTo(code, count, i); head >= 0)
            lastBack[head] = i;
    for (const auto& [first, last] : lastBack) {
        CLoopRegion region;
        if (Find(code, count, runs, kinds, target, first, last, region))
            regions.push_back(std::move(region));
    }
}

bool CLoopRegions::Find(const CVMCommand* code, int32_t count, const CStraightRuns& runs,
                        const CCellKinds& kinds, const std::vector<bool>& target, int32_t first,
                        int32_t last, CLoopRegion& region) const {
    region.first = first;
    region.last = last;
    for (int32_t i = first; i < last; ++i) {
        // A jump back to a head within: an inner loop. One further back leaves this loop.
        const int32_t head = BackTo(code, count, i);
        if (head > first || !InRegion(code[i]))
            return false; // not innermost, or a routine's frame
    }
    // The blocks, each a run's, the stack as the loop found it at every block's ends.
    int32_t depth = 0;
    for (int32_t b = region.first; b <= last;) {
        const int32_t end = runs.BlockEnd(b);
        if (end <= b || end > last + 1)
            return false;
        region.blocks.push_back(b);
        for (int32_t i = b; i < end; ++i) {
            const CEffect& e = runs.Effect(i);
            if (depth - e.reads < 0 || e.anyValue)
                return false;
            depth -= e.pops;
            region.highest = std::max(region.highest, depth + e.pushes - 1);
            depth += e.pushes;
        }
        if (depth != 0)
            return false;
        b = end;
    }
    std::set<int32_t> stored, read, anyStored;
    std::map<int32_t, std::set<int32_t>> counts; // of the arrays indexed, by cell
    for (int32_t i = region.first; i <= last; ++i) {
        if (target[static_cast<size_t>(i)])
            region.entries.push_back(i);
        const Opcode op = code[i].opcode;
        if ((op == Opcode::LoadArr || op == Opcode::StoreArr) && i > region.first &&
            code[i - 1].opcode == Opcode::Load &&
            code[i - 1].operand.GetType() == ValueType::Reference)
            counts[code[i - 1].operand.Number()].insert(runs.Effect(i).pops - StackEffect(op).pops);
        const CValue& operand = code[i].operand;
        if (operand.GetType() != ValueType::Reference)
            continue;
        const int32_t m = operand.Number();
        if (op == Opcode::Store)
            anyStored.insert(m);
        if (!kinds.Integer(m) && !kinds.Real(m))
            continue;
        if (op == Opcode::Store)
            stored.insert(m);
        else if (op == Opcode::Load)
            read.insert(m);
    }
    region.stored.assign(stored.begin(), stored.end());
    for (int32_t m : read)
        if (stored.count(m) == 0)
            region.read.push_back(m);
    for (const auto& [m, ks] : counts)
        if (ks.size() == 1 && anyStored.count(m) == 0 && read.count(m) == 0)
            region.arrays.push_back({m, *ks.begin()});
    return true;
}

} // namespace native
