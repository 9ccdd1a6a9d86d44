// The longest line of input a program is given, in the IDE's terminal and in kavro-run: far above
// any line a person types or an input file holds, and small enough that the line, and what is
// read past it, stay in memory at once.
#pragma once

#include <cstddef>

// Bytes, without the line end; the run-time error kInputLineTooLong names it.
inline constexpr std::size_t kInputLineLimit = std::size_t{32} << 20;
