// The computations the native code calls without the interpreter (the rows' "of number" and "of
// reals" columns). A function of one number has its computation apart from its handler: the
// native code checks the count and the argument as the handler does, converts the argument to a
// double and calls the computation, which refuses a value outside its domain; then the interpreter
// runs the handler, which raises what it raises. So both compute with one body.
#pragma once

#include <cmath>
#include <numbers>

namespace sysfuncs::number {

// The functions of one number: x's image into *y, or false (and nothing computed) outside the
// function's domain.
inline bool Sqrt(double x, double* y) noexcept {
    *y = std::sqrt(x);
    return true;
}
inline bool Sin(double x, double* y) noexcept {
    *y = std::sin(x);
    return true;
}
inline bool Cos(double x, double* y) noexcept {
    *y = std::cos(x);
    return true;
}
inline bool Tan(double x, double* y) noexcept {
    *y = std::tan(x);
    return true;
}
inline bool Cot(double x, double* y) noexcept {
    const double t = std::tan(x);
    if (t == 0.0 || std::isnan(t))
        return false;
    *y = 1.0 / t;
    return true;
}
inline bool Log(double x, double* y) noexcept {
    if (!(x > 0.0))
        return false;
    *y = std::log(x);
    return true;
}
inline bool Exp(double x, double* y) noexcept {
    *y = std::exp2(x * std::numbers::log2e);
    return true;
}
inline bool InUnitRange(double x) {
    return x >= -1.0 && x <= 1.0;
} // false for a NaN too
inline bool ArcSin(double x, double* y) noexcept {
    if (!InUnitRange(x))
        return false;
    *y = std::asin(x);
    return true;
}
inline bool ArcCos(double x, double* y) noexcept {
    if (!InUnitRange(x))
        return false;
    *y = std::acos(x);
    return true;
}
inline bool ArcTan(double x, double* y) noexcept {
    *y = std::atan2(x, 1.0);
    return true;
}
inline bool ArcCot(double x, double* y) noexcept {
    *y = std::atan2(1.0, x);
    return true;
}

// The remainder of two Real64s.
inline double Remainder(double a, double b) noexcept {
    return std::fmod(a, b);
}

} // namespace sysfuncs::number
