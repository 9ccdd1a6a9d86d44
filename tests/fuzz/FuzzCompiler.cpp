// The compiler over arbitrary bytes: success with at most 4096 commands whose jumps stay inside
// the program, or exactly one compile error with its place in the text.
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
        return 0;
    }
    const auto count = static_cast<int32_t>(outcome.commands.size());
    if (count == 0 || count > 4096 || outcome.commands.back().opcode != Opcode::End)
        std::abort();
    for (const CVMCommand& c : outcome.commands) {
        const ValueType t = c.operand.GetType();
        if ((t == ValueType::Label || t == ValueType::Function) &&
            (c.operand.Number() < 0 || c.operand.Number() >= count))
            std::abort();
    }
    return 0;
}
