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

// Where `p`, at or after `from`, stands once the text from `from` on has moved to `to`: on the
// line of `from` it keeps its distance from it, on a later line its column.
constexpr TextPos Shifted(TextPos p, TextPos from, TextPos to) {
    if (p.line == from.line)
        return {to.line, to.column + (p.column - from.column)};
    return {p.line + (to.line - from.line), p.column};
}
