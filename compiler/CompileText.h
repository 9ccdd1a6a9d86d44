// The one way into the compiler for the IDE and kavro-run: a whole source text in, either the
// program's commands or the first compile error with its place out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CompileErrorDetails.h"
#include "vm/CDebugInfo.h"
#include "vm/CVMCommand.h"

struct CCompileOutcome {
    bool Succeeded() const noexcept { return message == nullptr; }
    // Where the editor's caret goes for the error: where the mark the rule expected probably
    // belongs, when the details know it, else where the scanner stopped. 1-based.
    int32_t CaretLine() const noexcept { return details.markLine > 0 ? details.markLine : line; }
    int32_t CaretColumn() const noexcept {
        return details.markLine > 0 ? details.markColumn : column;
    }

    std::vector<CVMCommand> commands; // exactly the emitted ones, in order; empty after an error
    CDebugInfo debugInfo;             // the debugger's table beside them; empty after an error
    const char* message = nullptr;    // the EGrammar message, Windows-1251; none on success
    int32_t line = 0;                 // the scanner's 1-based line and column at the error
    int32_t column = 0;
    CCompileErrorDetails details; // what the error's box says beside the message
};

// The text of the compile error's box: the message, then the details that are there, one a line
// ("\n" between them); Windows-1251.
std::string CompileErrorText(const CCompileOutcome& outcome);

// Scanner, compiler, first token, predefined names, the program; nothing of a failed attempt
// survives. A text given away is compiled without a copy of it.
CCompileOutcome CompileText(std::string_view text);
CCompileOutcome CompileText(std::string&& text);
inline CCompileOutcome CompileText(const char* text) {
    return CompileText(std::string_view(text));
}
