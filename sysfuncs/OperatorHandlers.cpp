// Handlers the compiler calls for operator keywords and array creation; no count on the stack.
#include <cmath>
#include <limits>

#include "NumberFunctions.h"
#include "SystemFunctions.h"
#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"
#include "vm/ESituation.h"

namespace {

bool IsReal(ValueType t) {
    return t == ValueType::Real64 || t == ValueType::Real32;
}

// A real's integer part as an Integer; outside 32 bits (or NaN) it does not fit.
int32_t ToInteger(double truncated) {
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        ThrowRunTime(msg::kIntegerOverflow);
    return static_cast<int32_t>(truncated);
}

// An Integer on top stays; a real is replaced by the Integer that `rounding` makes of it.
template <typename Rounding>
void RealToInteger(CVMStack& stack, Rounding rounding) {
    const ValueType t = stack.Peek(0).GetType();
    if (t == ValueType::Integer)
        return;
    if (!IsReal(t))
        ThrowRunTime(msg::kWrongType);
    const double x = stack.Pop().AsNumber();
    stack.Push(CValue::Integer(ToInteger(rounding(x))));
}

} // namespace

namespace sysfuncs {

void NewArray(CVirtualMachine& machine) {
    new CVMArray(machine.Stack(), machine.Arrays()); // which pushes itself and enters the heap
}

void Length(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const CValue value = stack.Pop();
    stack.Push(CValue::Integer(static_cast<int32_t>(value.AsArray()->GetElementCount())));
}

void RoundToInteger(CVirtualMachine& machine) {
    RealToInteger(machine.Stack(), [](double x) { return std::trunc(x + 0.5); });
}

void TruncToInteger(CVirtualMachine& machine) {
    RealToInteger(machine.Stack(), [](double x) { return std::trunc(x); });
}

void ToReal(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const ValueType t = stack.Peek(0).GetType();
    if (IsReal(t))
        return;
    if (t != ValueType::Integer)
        ThrowRunTime(msg::kWrongType);
    stack.Push(CValue::Real64(stack.Pop().AsInteger()));
}

void BitField(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const int32_t width = stack.Pop().AsInteger();
    const int32_t start = stack.Pop().AsInteger();
    const CValue value = stack.Pop();
    if (value.GetType() != ValueType::Integer)
        ThrowRunTime(msg::kWrongOperandType);
    // Shift counts keep their low five bits, so a width of 32 selects nothing.
    const uint32_t word = static_cast<uint32_t>(value.Number()) >> (start & 31);
    const uint32_t mask = (uint32_t{1} << (width & 31)) - 1u;
    stack.Push(CValue::Integer(static_cast<int32_t>(word & mask)));
}

void Remainder(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    const CValue right = stack.Pop();
    CValue& left = stack.Peek(0);
    if (left.GetType() != right.GetType())
        ThrowRunTime(msg::kTypeMismatch);
    switch (left.GetType()) {
    case ValueType::Integer: {
        const int32_t a = left.Number(), b = right.Number();
        if (b == 0)
            ThrowDivisionByZero();
        left = CValue::Integer(b == -1 ? 0 : a % b); // the sign of the dividend
        return;
    }
    case ValueType::Real64:
        if (right.Real64Value() == 0.0)
            ThrowDivisionByZero();
        left = CValue::Real64(number::Remainder(left.Real64Value(), right.Real64Value()));
        return;
    case ValueType::Real32:
        if (right.Real32Value() == 0.0f)
            ThrowDivisionByZero();
        left = CValue::Real32(std::fmod(left.Real32Value(), right.Real32Value()));
        return;
    default: ThrowRunTime(msg::kWrongType);
    }
}

} // namespace sysfuncs
