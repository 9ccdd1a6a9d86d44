// A line buffer as a list of lines and back, and places printed, for tables of texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "text/CLineBuffer.h"
#include "text/TextPos.h"

using Lines = std::vector<std::string>;

inline Lines LinesOf(const CLineBuffer& buffer) {
    Lines lines;
    for (int32_t i = 0; i < buffer.GetLineCount(); ++i)
        lines.emplace_back(buffer.GetLine(i));
    return lines;
}

inline CLineBuffer BufferOf(const Lines& lines) {
    CLineBuffer buffer;
    buffer.Clear();
    for (const std::string& line : lines)
        buffer.AddLine(line);
    return buffer;
}

// Places as a failed expectation shows them.
inline void PrintTo(const TextPos& pos, std::ostream* out) {
    *out << "(" << pos.line << ", " << pos.column << ")";
}
