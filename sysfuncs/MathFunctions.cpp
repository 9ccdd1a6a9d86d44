// Mathematics and random numbers: корень … арктангенс2, случ.
#include <atomic>
#include <cmath>
#include <numbers>

#include "Arguments.h"
#include "vm/CVirtualMachine.h"
#include "vm/ESituation.h"
#include "vm/native/NativeFunctions.h"

namespace {

// The computations of the functions of one number, which the native code calls too (see
// vm/native/NativeFunctions.h): false, and nothing computed, outside the function's domain.
bool Sqrt(double x, double* y) noexcept {
    *y = std::sqrt(x);
    return true;
}
bool Sin(double x, double* y) noexcept {
    *y = std::sin(x);
    return true;
}
bool Cos(double x, double* y) noexcept {
    *y = std::cos(x);
    return true;
}
bool Tan(double x, double* y) noexcept {
    *y = std::tan(x);
    return true;
}
bool Cot(double x, double* y) noexcept {
    const double t = std::tan(x);
    if (t == 0.0 || std::isnan(t))
        return false;
    *y = 1.0 / t;
    return true;
}
bool Log(double x, double* y) noexcept {
    if (!(x > 0.0))
        return false;
    *y = std::log(x);
    return true;
}
bool Exp(double x, double* y) noexcept {
    *y = std::exp2(x * std::numbers::log2e);
    return true;
}
bool InUnitRange(double x) {
    return x >= -1.0 && x <= 1.0;
} // false for a NaN too
bool ArcSin(double x, double* y) noexcept {
    if (!InUnitRange(x))
        return false;
    *y = std::asin(x);
    return true;
}
bool ArcCos(double x, double* y) noexcept {
    if (!InUnitRange(x))
        return false;
    *y = std::acos(x);
    return true;
}
bool ArcTan(double x, double* y) noexcept {
    *y = std::atan2(x, 1.0);
    return true;
}
bool ArcCot(double x, double* y) noexcept {
    *y = std::atan2(1.0, x);
    return true;
}

void PushReal(CVMStack& stack, double x) {
    stack.Push(CValue::Real64(x));
}

// Pops the count (exactly one) and the argument as a real, and pushes its image; `refuse` raises
// what a value outside the domain raises.
void OfOneNumber(CVMStack& stack, NumberFunction f, void (*refuse)() = nullptr) {
    ExpectArgumentCount(stack, 1, msg::kOneParameterExpected);
    double y = 0.0;
    if (!f(stack.Pop().AsNumber(), &y))
        refuse();
    PushReal(stack, y);
}

// The generator's state x, 0 < x < 2^35, for the whole process; 0 until the first call.
std::atomic<uint64_t> randomState{0};
constexpr uint64_t kRandomStart = 28395423107;
constexpr uint64_t kRandomModulus = uint64_t{1} << 35;

const CNativeFunction kNativeFunctions[] = {
    {&CVirtualMachine::SysSqrt, &Sqrt, true, CNativeFunction::Inline::SquareRoot},
    {&CVirtualMachine::SysSin, &Sin, true},
    {&CVirtualMachine::SysCos, &Cos, true},
    {&CVirtualMachine::SysTan, &Tan, true},
    {&CVirtualMachine::SysCot, &Cot, true},
    {&CVirtualMachine::SysLog, &Log, true},
    {&CVirtualMachine::SysExp, &Exp, true},
    {&CVirtualMachine::SysArcSin, &ArcSin, true},
    {&CVirtualMachine::SysArcCos, &ArcCos, true},
    {&CVirtualMachine::SysArcTan, &ArcTan, true},
    {&CVirtualMachine::SysArcCot, &ArcCot, true},
    {&CVirtualMachine::SysArcTan2, nullptr, true},
    {&CVirtualMachine::SysRandom, nullptr, true},
    {&CVirtualMachine::SysToReal, nullptr, true, CNativeFunction::Inline::ToReal},
};
[[maybe_unused]] const bool kEntered = (EnterNativeFunctions(kNativeFunctions), true);

} // namespace

void CVirtualMachine::SysSqrt() {
    OfOneNumber(stack, &Sqrt);
}
void CVirtualMachine::SysSin() {
    OfOneNumber(stack, &Sin);
}
void CVirtualMachine::SysCos() {
    OfOneNumber(stack, &Cos);
}
void CVirtualMachine::SysTan() {
    OfOneNumber(stack, &Tan);
}
void CVirtualMachine::SysCot() {
    OfOneNumber(stack, &Cot, [] { ThrowRunTime(msg::kCotangentArgument); });
}
void CVirtualMachine::SysLog() {
    // a situation the program may handle, not an error
    OfOneNumber(stack, &Log, [] { ThrowDivisionByZero(); });
}
void CVirtualMachine::SysExp() {
    OfOneNumber(stack, &Exp);
}
void CVirtualMachine::SysArcSin() {
    OfOneNumber(stack, &ArcSin, [] { ThrowRunTime(msg::kArcSineArgument); });
}
void CVirtualMachine::SysArcCos() {
    OfOneNumber(stack, &ArcCos, [] { ThrowRunTime(msg::kArcCosineArgument); });
}
void CVirtualMachine::SysArcTan() {
    OfOneNumber(stack, &ArcTan);
}
void CVirtualMachine::SysArcCot() {
    OfOneNumber(stack, &ArcCot);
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
