// A built-in function: one row of sysfuncs/SystemFunctions.def. A system-function value designates
// its row, which says what a program calls it by, which handler a Call of it runs, and what the
// native code knows of it. The rows are the system functions layer's; the machine only reads them.
#pragma once

class CVirtualMachine;

// x's image into *result, or false (and *result untouched) outside the function's domain.
using NumberFunction = bool (*)(double x, double* result) noexcept;
// The operation on two Real64s (both checked, a zero divisor refused before).
using RealsFunction = double (*)(double a, double b) noexcept;

struct CSystemFunction {
    // What the native code does inline: nothing, the processor's square root (which ofNumber
    // computes too), the conversion of an integer on top to a real (no count, a real stays), the
    // remainder of two integers or two Real64s (no count).
    enum class Inline { None, SquareRoot, ToReal, Remainder };

    const char* name;                  // Windows-1251; empty for an operator handler
    void (*handler)(CVirtualMachine&); // works on the machine's stack
    NumberFunction ofNumber;           // a function of one number's computation, else null
    RealsFunction ofReals;             // the remainder's of two Real64s, else null
    bool realResult;                   // pushes a Real64 whenever it returns
    Inline inlined;
};
