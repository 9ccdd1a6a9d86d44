#include "CompileErrorPlace.h"

#include "text/CLineBuffer.h"

TextPos TextEndOf(const CLineBuffer& buffer) {
    const int32_t last = buffer.GetLineCount() - 1;
    return {last, buffer.GetLineLength(last)};
}

TextPos CompileErrorPlace(TextPos textEnd, int32_t line, int32_t column) {
    if (line - 1 <= textEnd.line)
        return {line - 1, column - 1};
    return textEnd;
}
