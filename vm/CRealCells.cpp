#include "CRealCells.h"

#include "CStraightRuns.h"
#include "CVirtualMachine.h"
#include "Interpreter.h"

namespace native {

namespace {

bool IsArithmetic(Opcode op) {
    return op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul || op == Opcode::Div;
}

} // namespace

bool CRealCells::InRange(int32_t m) {
    return InBounds(m, CVirtualMachine::kCells);
}

CRealCells::CRealCells(const CVMCommand* code, int32_t count,
                       bool (*realResult)(const CValue& function))
    : real(CVirtualMachine::kCells, false) {
    const std::vector<bool> target = JumpTargets(code, count);
    // Each pass may find a cell that makes another one real; there are at most kCells of them.
    while (Pass(code, count, target, realResult)) {
    }
}

// The kinds of the values the commands since the last jump target pushed; what lies below them
// is unknown.
bool CRealCells::Pass(const CVMCommand* code, int32_t count, const std::vector<bool>& target,
                      bool (*realResult)(const CValue&)) {
    bool found = false;
    std::vector<Kind> stack;
    const auto pop = [&stack] {
        if (stack.empty())
            return Kind::Unknown;
        const Kind k = stack.back();
        stack.pop_back();
        return k;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (target[static_cast<size_t>(i)])
            stack.clear();
        const CVMCommand& c = code[i];
        const CValue& operand = c.operand;
        const ValueType tag = operand.GetType();
        switch (c.opcode) {
        case Opcode::Push:
        case Opcode::Load:
            if (tag == ValueType::Reference)
                stack.push_back(Real(operand.Number()) ? Kind::Real : Kind::Unknown);
            else if (tag == ValueType::Real64)
                stack.push_back(Kind::Real);
            else
                stack.push_back(tag == ValueType::Integer ? Kind::Integer : Kind::Unknown);
            break;
        case Opcode::Store:
            if (pop() == Kind::Real && tag == ValueType::Reference && InRange(operand.Number()) &&
                !Real(operand.Number())) {
                real[static_cast<size_t>(operand.Number())] = true;
                found = true;
            }
            break;
        case Opcode::Neg: stack.push_back(pop()); break;
        case Opcode::Call:
            // What a system function pops is not known here: whatever lies below is forgotten.
            stack.clear();
            if (tag == ValueType::SystemFunction && realResult(operand))
                stack.push_back(Kind::Real);
            break;
        default:
            if (IsArithmetic(c.opcode)) {
                const Kind b = pop(), a = pop();
                stack.push_back(a == Kind::Real || b == Kind::Real ? Kind::Real : Kind::Unknown);
            } else {
                stack.clear(); // anything else: nothing more is known
            }
            break;
        }
    }
    return found;
}

} // namespace native
