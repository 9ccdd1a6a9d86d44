// The values of number tokens, taken when the compiler consumes them. Neither ever fails.
#pragma once

#include <cstdint>
#include <string_view>

// Decimal digits accumulated into 32 bits, wrapping modulo 2^32: 4294967297 gives 1 and
// 2147483648 gives -2147483648.
int32_t IntegerConstantValue(std::string_view digits);

// The nearest double by ordinary decimal conversion, independent of the process's locale; beyond
// the range of a double it is infinity, below it zero.
double RealConstantValue(std::string_view text);
