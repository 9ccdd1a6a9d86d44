#include "CCellKinds.h"

#include "CStraightRuns.h"
#include "NativeReals.h"
#include "vm/CVirtualMachine.h"
#include "vm/Interpreter.h"

namespace native {

bool CCellKinds::InRange(int32_t m) {
    return InBounds(m, CVirtualMachine::kCells);
}

uint8_t CCellKinds::Kinds(const std::vector<uint8_t>& of, int32_t m) {
    return InRange(m) ? of[static_cast<size_t>(m)] : 0;
}

CCellKinds::Kind CCellKinds::KindOf(uint8_t kinds) {
    return kinds == kReal ? Kind::Real : kinds == kInteger ? Kind::Integer : Kind::Unknown;
}

uint8_t CCellKinds::Bit(Kind k) {
    return k == Kind::Real ? kReal : k == Kind::Integer ? kInteger : 0;
}

bool CCellKinds::Add(std::vector<uint8_t>& of, int32_t m, uint8_t kinds) {
    if (!InRange(m))
        return false;
    uint8_t& held = of[static_cast<size_t>(m)];
    const uint8_t more = held | kinds;
    const bool grew = more != held;
    held = more;
    return grew;
}

CCellKinds::CCellKinds(const CVMCommand* code, int32_t count,
                       bool (*realResult)(const CValue& function))
    : cells(CVirtualMachine::kCells, 0), elements(CVirtualMachine::kCells, 0) {
    const std::vector<bool> target = JumpTargets(code, count);
    // Kinds only grow, two per cell at most: the passes end.
    while (Pass(code, count, target, realResult)) {
    }
}

// The values the commands since the last jump target pushed; what lies below them is unknown.
bool CCellKinds::Pass(const CVMCommand* code, int32_t count, const std::vector<bool>& target,
                      bool (*realResult)(const CValue&)) {
    bool found = false;
    std::vector<CEntry> stack;
    const auto pop = [&stack] {
        if (stack.empty())
            return CEntry{};
        const CEntry entry = stack.back();
        stack.pop_back();
        return entry;
    };
    // An indexing's indices below its count, which must be a constant.
    const auto popIndices = [&](const CEntry& k) {
        if (k.count < 0)
            stack.clear();
        for (int32_t n = 0; n < k.count; ++n)
            pop();
    };
    const auto push = [&stack](Kind kind) { stack.push_back({kind}); };
    for (int32_t i = 0; i < count; ++i) {
        if (target[static_cast<size_t>(i)])
            stack.clear();
        const CVMCommand& c = code[i];
        const CValue& operand = c.operand;
        const ValueType tag = operand.GetType();
        const int32_t n = operand.Number();
        switch (c.opcode) {
        case Opcode::Push:
        case Opcode::Load:
            if (tag == ValueType::Reference)
                stack.push_back({KindOf(Kinds(cells, n)), n});
            else if (tag == ValueType::Integer)
                stack.push_back({Kind::Integer, -1, n});
            else
                push(tag == ValueType::Real64 ? Kind::Real : Kind::Unknown);
            break;
        case Opcode::Store: {
            const CEntry value = pop();
            if (tag != ValueType::Reference)
                break;
            found = Add(cells, n, Bit(value.kind)) || found;
            found = Add(elements, n, Kinds(elements, value.cell)) || found; // an array copied
            break;
        }
        case Opcode::LoadArr: {
            const CEntry array = pop();
            popIndices(pop());
            push(KindOf(Kinds(elements, array.cell)));
            break;
        }
        case Opcode::StoreArr: {
            const CEntry array = pop(), value = pop();
            popIndices(pop());
            found = Add(elements, array.cell, Bit(value.kind)) || found;
            break;
        }
        case Opcode::Neg: push(pop().kind); break;
        case Opcode::Not:
            pop();
            push(Kind::Integer);
            break;
        case Opcode::Call:
            // What a system function pops is not known here: whatever lies below is forgotten.
            stack.clear();
            if (tag == ValueType::SystemFunction && realResult(operand))
                push(Kind::Real);
            break;
        default:
            if (IsArithmetic(c.opcode)) {
                const Kind b = pop().kind, a = pop().kind;
                push(a == Kind::Real || b == Kind::Real         ? Kind::Real
                     : a == Kind::Integer && b == Kind::Integer ? Kind::Integer
                                                                : Kind::Unknown);
            } else if (GivesTruth(c.opcode)) {
                pop(), pop();
                push(Kind::Integer);
            } else {
                stack.clear(); // anything else: nothing more is known
            }
            break;
        }
    }
    return found;
}

} // namespace native
