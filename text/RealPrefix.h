// Reading a real number the way std::from_chars does, also where the standard library has no
// from_chars for reals (the browser's): the number at the start of a text of digits, a point, a
// minus and an exponent, to the nearest double. The callers check the characters first.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct CRealPrefix {
    double value = 0;
    std::size_t length = 0; // the characters read
};

// Nothing when no number begins there, or when it lies beyond a double's range.
std::optional<CRealPrefix> ReadRealPrefix(std::string_view text);
