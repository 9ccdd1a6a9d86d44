// The one way into the compiler for the IDE and kavro-run: a whole source text in, either the
// program's commands or the first compile error with its place out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"

struct CCompileOutcome {
    bool Succeeded() const noexcept { return message == nullptr; }

    std::vector<CVMCommand> commands; // exactly the emitted ones, in order; empty after an error
    CDebugInfo debugInfo;             // the debugger's table beside them; empty after an error
    const char* message = nullptr;    // the EGrammar message, Windows-1251; none on success
    int32_t line = 0;                 // the scanner's 1-based line and column at the error
    int32_t column = 0;
};

// Scanner, compiler, first token, predefined names, the program; nothing of a failed attempt
// survives. A text given away is compiled without a copy of it.
CCompileOutcome CompileText(std::string_view text);
CCompileOutcome CompileText(std::string&& text);
inline CCompileOutcome CompileText(const char* text) {
    return CompileText(std::string_view(text));
}
