// Mathematics and random numbers: корень … арктангенс2, случ.
#include <atomic>
#include <cmath>

#include "Arguments.h"
#include "SystemFunctions.h"
#include "vm/CVirtualMachine.h"
#include "vm/ESituation.h"

namespace {

void PushReal(CVMStack& stack, double x) {
    stack.Push(CValue::Real64(x));
}

// Pops the count (exactly one) and the argument as a real, and pushes its image by the row's
// computation; `refuse` raises what a value outside the domain raises.
void OfOneNumber(CVMStack& stack, const CSystemFunction& row, void (*refuse)() = nullptr) {
    ExpectArgumentCount(stack, 1, msg::kOneParameterExpected);
    double y = 0.0;
    if (!row.ofNumber(stack.Pop().AsNumber(), &y))
        refuse();
    PushReal(stack, y);
}

// The generator's state x, 0 < x < 2^35, for the whole process; 0 until the first call.
std::atomic<uint64_t> randomState{0};
constexpr uint64_t kRandomStart = 28395423107;
// The start is odd, and an odd number times 5 stays odd modulo a power of two, so the state never
// returns to 0, which is kept to mean "not started". The product stays below 2^38, well within 64
// bits.
constexpr uint64_t kRandomModulus = uint64_t{1} << 35;

// The generator's next number, in [0, 1).
double DrawRandom() {
    uint64_t x = randomState.load();
    uint64_t next;
    do {
        next = ((x == 0 ? kRandomStart : x) * 5) % kRandomModulus;
    } while (!randomState.compare_exchange_weak(x, next));
    return static_cast<double>(next) / static_cast<double>(kRandomModulus);
}

} // namespace

namespace sysfuncs {

void Sqrt(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysSqrt);
}
void Sin(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysSin);
}
void Cos(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysCos);
}
void Tan(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysTan);
}
void Cot(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysCot, [] { ThrowRunTime(msg::kCotangentArgument); });
}
void Log(CVirtualMachine& machine) {
    // a situation the program may handle, not an error
    OfOneNumber(machine.Stack(), SysLog, [] { ThrowDivisionByZero(); });
}
void Exp(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysExp);
}
void ArcSin(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysArcSin, [] { ThrowRunTime(msg::kArcSineArgument); });
}
void ArcCos(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysArcCos, [] { ThrowRunTime(msg::kArcCosineArgument); });
}
void ArcTan(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysArcTan);
}
void ArcCot(CVirtualMachine& machine) {
    OfOneNumber(machine.Stack(), SysArcCot);
}

void ArcTan2(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    ExpectArgumentCount(stack, 2, msg::kTwoParametersExpected);
    const CValue y = stack.Pop();
    const CValue x = stack.Pop();
    PushReal(stack, std::atan2(y.AsNumber(), x.AsNumber()));
}

void Random(CVirtualMachine& machine) {
    CVMStack& stack = machine.Stack();
    ExpectArgumentCount(stack, 0, msg::kTakesNoParameters);
    // A replay of the run takes the number it drew here before.
    PushReal(stack, machine.RandomNumber(&DrawRandom));
}

} // namespace sysfuncs
