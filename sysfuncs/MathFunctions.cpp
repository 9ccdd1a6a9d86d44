// Mathematics and random numbers: корень … арктангенс2, случ.
#include <atomic>
#include <cmath>
#include <numbers>

#include "Arguments.h"
#include "vm/CVirtualMachine.h"
#include "vm/ESituation.h"

namespace {

// Pops the count (exactly one) and the argument as a real.
double OneArgument(CVMStack& stack) {
    ExpectArgumentCount(stack, 1, msg::kOneParameterExpected);
    return stack.Pop().AsNumber();
}

void PushReal(CVMStack& stack, double x) {
    stack.Push(CValue::Real64(x));
}

bool InUnitRange(double x) {
    return x >= -1.0 && x <= 1.0;
} // false for a NaN too

// The generator's state x, 0 < x < 2^35, for the whole process; 0 until the first call.
std::atomic<uint64_t> randomState{0};
constexpr uint64_t kRandomStart = 28395423107;
constexpr uint64_t kRandomModulus = uint64_t{1} << 35;

} // namespace

void CVirtualMachine::SysSqrt() {
    PushReal(stack, std::sqrt(OneArgument(stack)));
}
void CVirtualMachine::SysSin() {
    PushReal(stack, std::sin(OneArgument(stack)));
}
void CVirtualMachine::SysCos() {
    PushReal(stack, std::cos(OneArgument(stack)));
}
void CVirtualMachine::SysTan() {
    PushReal(stack, std::tan(OneArgument(stack)));
}

void CVirtualMachine::SysCot() {
    const double t = std::tan(OneArgument(stack));
    if (t == 0.0 || std::isnan(t))
        ThrowRunTime(msg::kCotangentArgument);
    PushReal(stack, 1.0 / t);
}

void CVirtualMachine::SysLog() {
    const double x = OneArgument(stack);
    if (!(x > 0.0))
        ThrowDivisionByZero(); // a situation the program may handle, not an error
    PushReal(stack, std::log(x));
}

void CVirtualMachine::SysExp() {
    PushReal(stack, std::exp2(OneArgument(stack) * std::numbers::log2e));
}

void CVirtualMachine::SysArcSin() {
    const double x = OneArgument(stack);
    if (!InUnitRange(x))
        ThrowRunTime(msg::kArcSineArgument);
    PushReal(stack, std::asin(x));
}

void CVirtualMachine::SysArcCos() {
    const double x = OneArgument(stack);
    if (!InUnitRange(x))
        ThrowRunTime(msg::kArcCosineArgument);
    PushReal(stack, std::acos(x));
}

void CVirtualMachine::SysArcTan() {
    PushReal(stack, std::atan2(OneArgument(stack), 1.0));
}
void CVirtualMachine::SysArcCot() {
    PushReal(stack, std::atan2(1.0, OneArgument(stack)));
}

void CVirtualMachine::SysArcTan2() {
    ExpectArgumentCount(stack, 2, msg::kTwoParametersExpected);
    const CValue y = stack.Pop();
    const CValue x = stack.Pop();
    PushReal(stack, std::atan2(y.AsNumber(), x.AsNumber()));
}

void CVirtualMachine::SysRandom() {
    ExpectArgumentCount(stack, 0, msg::kTakesNoParameters);
    uint64_t x = randomState.load();
    uint64_t next;
    do {
        next = ((x == 0 ? kRandomStart : x) * 5) % kRandomModulus;
    } while (!randomState.compare_exchange_weak(x, next));
    PushReal(stack, static_cast<double>(next) / static_cast<double>(kRandomModulus));
}
