// Where a compile error is reported, by kavro-run and by a check in the IDE: where the IDE's
// editor puts its caret for it.
#pragma once

#include <cstdint>

#include "text/TextPos.h"

class CLineBuffer;

// The end of the buffer's text: its last line, and that line's length.
TextPos TextEndOf(const CLineBuffer& buffer);

// The scanner's 1-based line and column in the text the buffer gives (every line followed by a
// line end) as a place in the buffer, whose text ends at `textEnd`. The end of the text, after
// the last line end, is no line of the file: it is the end of the last line, so an empty file's
// place is its line 1.
TextPos CompileErrorPlace(TextPos textEnd, int32_t line, int32_t column);
inline TextPos CompileErrorPlace(const CLineBuffer& buffer, int32_t line, int32_t column) {
    return CompileErrorPlace(TextEndOf(buffer), line, column);
}
