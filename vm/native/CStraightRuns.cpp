#include "CStraightRuns.h"

#include <algorithm>
#include <map>
#include <optional>

#include "NativeCells.h"
#include "NativeFrames.h"
#include "NativeIntegers.h"
#include "vm/Interpreter.h"

namespace native {

namespace {

// The integer constants a run has pushed, by stack position.
class CConstants {
public:
    std::optional<int32_t> At(int32_t p) const {
        const auto it = values.find(p);
        return it != values.end() ? std::optional<int32_t>(it->second) : std::nullopt;
    }
    void Set(int32_t p, int32_t value) { values[p] = value; }
    void Forget(int32_t p) { values.erase(p); }

private:
    std::map<int32_t, int32_t> values;
};

// Commands a run may hold as they are (those with a count are looked at apart).
bool Runnable(const CVMCommand& c, int32_t count) {
    const ValueType tag = c.operand.GetType();
    const bool cell = InBounds(c.operand.Number(), CVirtualMachine::kCells);
    switch (c.opcode) {
    case Opcode::Push: return ConstantPushable(c.operand);
    case Opcode::Load:
        if (tag == ValueType::Reference)
            return cell;
        return tag == ValueType::Parameter || ConstantPushable(c.operand);
    case Opcode::Store: return tag != ValueType::Reference || cell;
    case Opcode::Not:
    case Opcode::Neg:
    case Opcode::Double: return true;
    case Opcode::Jump:
    case Opcode::Cond: return tag == ValueType::Label && InBounds(c.operand.Number(), count);
    case Opcode::Assert: return tag == ValueType::Integer;
    default: return IsIntegerBinary(c.opcode);
    }
}

// The count of a command that has one, as the run knows it: a return's is its operand (the
// return checks it against the stack's), an indexing's a constant the run pushed; -1 when the
// run cannot take the command.
int32_t KnownCount(const CVMCommand& c, std::optional<int32_t> pushed) {
    if (c.opcode == Opcode::Ret)
        return ReturnCount(c);
    return pushed.value_or(0) >= 1 ? *pushed : -1;
}

// The command's effect in a run whose depth before it is `d`, or none when it cannot be there.
std::optional<CEffect> EffectInRun(const CVMCommand& c, int32_t count, const CConstants& constants,
                                   int32_t d) {
    if (IsRemainder(c))
        return CEffect{2, 2, 1};
    if (!IsKnownOpcode(static_cast<int32_t>(c.opcode)))
        return std::nullopt; // a command the interpreter refuses
    CStackEffect s = StackEffect(c.opcode);
    if (s.countAt >= 0) {
        const int32_t n = KnownCount(c, constants.At(d - 1 - s.countAt));
        if (n < 0)
            return std::nullopt;
        s.reads += n;
        s.pops += n;
    } else if (!Runnable(c, count)) {
        return std::nullopt;
    }
    return CEffect{s.reads, s.pops, s.pushes, c.opcode == Opcode::Ret};
}

} // namespace

bool IsRemainder(const CVMCommand& c) {
    if (c.opcode != Opcode::Call || c.operand.GetType() != ValueType::SystemFunction)
        return false;
    const CSystemFunction* f = c.operand.SystemFunction();
    return f != nullptr && f->inlined == CSystemFunction::Inline::Remainder;
}

std::vector<bool> JumpTargets(const CVMCommand* code, int32_t count) {
    std::vector<bool> target(static_cast<size_t>(count) + 1, false);
    for (int32_t i = 0; i < count; ++i) {
        const CValue& v = code[i].operand;
        const bool label = v.GetType() == ValueType::Label || v.GetType() == ValueType::Function;
        if (label && InBounds(v.Number(), count))
            target[static_cast<size_t>(v.Number())] = true;
        if (code[i].opcode == Opcode::Call && !IsRemainder(code[i])) // control comes back there
            target[static_cast<size_t>(i) + 1] = true;
    }
    return target;
}

CStraightRuns::CStraightRuns(const CVMCommand* code, int32_t count)
    : end(static_cast<size_t>(count)), effect(static_cast<size_t>(count)) {
    const std::vector<bool> target = JumpTargets(code, count);
    for (int32_t i = 0; i < count; ++i)
        end[static_cast<size_t>(i)] = i;
    for (int32_t i = 0; i < count;) {
        const int32_t j = Extend(code, count, target, i);
        if (j - i >= 2)
            end[static_cast<size_t>(i)] = j;
        i = j > i ? j : i + 1;
    }
}

int32_t CStraightRuns::Extend(const CVMCommand* code, int32_t count,
                              const std::vector<bool>& target, int32_t first) {
    CConstants constants;
    int32_t d = 0, j = first;
    for (; j < count && (j == first || !target[static_cast<size_t>(j)]); ++j) {
        const CVMCommand& c = code[j];
        const std::optional<CEffect> e = EffectInRun(c, count, constants, d);
        if (!e)
            break;
        effect[static_cast<size_t>(j)] = *e;
        for (int32_t p = d - e->pops; p < d; ++p)
            constants.Forget(p);
        const bool constant = (c.opcode == Opcode::Push || c.opcode == Opcode::Load) &&
                              c.operand.GetType() == ValueType::Integer;
        const std::optional<int32_t> copied =
            c.opcode == Opcode::Double ? constants.At(d - 1) : std::nullopt;
        d -= e->pops;
        for (int32_t n = 0; n < e->pushes; ++n, ++d) {
            if (constant)
                constants.Set(d, c.operand.Number());
            else if (copied)
                constants.Set(d, *copied);
        }
        if (MayLeave(c.opcode))
            return j + 1;
    }
    return j;
}

CRunShape CStraightRuns::Shape(int32_t first) const {
    CRunShape shape;
    int32_t d = 0;
    for (int32_t i = first; i < End(first); ++i) {
        const CEffect& e = Effect(i);
        shape.lowest = std::min(shape.lowest, d - e.reads);
        d -= e.pops;
        if (e.pushes != 0)
            shape.highest = std::max(shape.highest, d + e.pushes - 1);
        d += e.pushes;
    }
    return shape;
}

int32_t CStraightRuns::Reader(int32_t i, int32_t end, int32_t* above) const {
    int32_t d = 1; // the value's position is 0
    for (int32_t j = i + 1; j < end; ++j) {
        const CEffect& e = Effect(j);
        if (d - e.reads <= 0) {
            if (above != nullptr)
                *above = d - 1;
            return e.anyValue ? -1 : j;
        }
        d += e.pushes - e.pops;
    }
    return -1;
}

} // namespace native
