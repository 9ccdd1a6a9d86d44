// The compiler over arbitrary bytes: success with at most 4096 commands whose jumps stay inside
// the program and whose lines are lines of the text, or exactly one compile error with its place
// in the text, and the caret for it at or before that place.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compiler/CompileText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CCompileOutcome outcome = CompileText(text);
    if (!outcome.Succeeded()) {
        if (outcome.line < 1 || outcome.column < 1 || !outcome.commands.empty())
            std::abort();
        const int32_t caret = outcome.CaretLine();
        if (caret < 1 || caret > outcome.line || outcome.CaretColumn() < 1 ||
            (caret == outcome.line && outcome.CaretColumn() > outcome.column) ||
            outcome.details.place.empty() || CompileErrorText(outcome).empty())
            std::abort();
        return 0;
    }
    const auto count = static_cast<int32_t>(outcome.commands.size());
    if (count == 0 || count > 4096 || outcome.commands.back().opcode != Opcode::End)
        std::abort();
    const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const CVMCommand& c : outcome.commands) {
        if (c.line < 1 || c.line > lines)
            std::abort();
        const ValueType t = c.operand.GetType();
        if ((t == ValueType::Label || t == ValueType::Function) &&
            (c.operand.Number() < 0 || c.operand.Number() >= count))
            std::abort();
    }
    return 0;
}
