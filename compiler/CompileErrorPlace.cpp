#include "CompileErrorPlace.h"

#include "text/CLineBuffer.h"

TextPos CompileErrorPlace(const CLineBuffer& buffer, int32_t line, int32_t column) {
    const int32_t last = buffer.GetLineCount() - 1;
    if (line - 1 <= last)
        return {line - 1, column - 1};
    return {last, static_cast<int32_t>(buffer.GetLine(last).size())};
}
