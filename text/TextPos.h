#pragma once

#include <compare>
#include <cstdint>

// A place in the text: 0-based line and byte column; a column equal to the line's length is the
// place after its last character. Places order as they stand in the text.
struct TextPos {
    int32_t line = 0;
    int32_t column = 0;

    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};
