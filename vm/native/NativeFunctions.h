// The system functions that the native code calls without the interpreter, entered by the layer
// that defines their handlers. A function of one number has its computation apart from its
// handler: the native code checks the count and the argument as the handler does, converts the
// argument to a double and calls the computation, which refuses a value outside its domain; then
// the interpreter runs the handler, which raises what it raises. So both compute with one body.
#pragma once

#include <span>

#include "vm/CValue.h"

// x's image into *result, or false (and *result untouched) outside the function's domain.
using NumberFunction = bool (*)(double x, double* result) noexcept;
// The operation on two Real64s (both checked, a zero divisor refused before).
using RealsFunction = double (*)(double a, double b) noexcept;

struct CNativeFunction {
    // What the native code does inline: nothing, the processor's square root (which ofNumber
    // computes too), the conversion of an integer on top to a real (SysToReal: no count, a real
    // stays), the remainder of two integers or two Real64s (SysRemainder: no count).
    enum class Inline { None, SquareRoot, ToReal, Remainder };

    SystemFunctionHandler handler;
    NumberFunction ofNumber; // for a function of one number, else null
    bool realResult;         // pushes a Real64 whenever it returns
    Inline inlined = Inline::None;
    RealsFunction ofReals = nullptr; // the remainder's of two Real64s
};

// Called once per table, before any program runs (from a static initializer of the layer).
void EnterNativeFunctions(std::span<const CNativeFunction> functions) noexcept;
// The entry of the handler, or null.
const CNativeFunction* FindNativeFunction(SystemFunctionHandler handler) noexcept;
