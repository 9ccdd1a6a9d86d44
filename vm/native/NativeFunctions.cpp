#include "NativeFunctions.h"

namespace {

// Static storage without a constructor: the tables come in from other static initializers.
constexpr int kTables = 4;
constinit std::span<const CNativeFunction> tables[kTables];
constinit int entered = 0;

} // namespace

void EnterNativeFunctions(std::span<const CNativeFunction> functions) noexcept {
    if (entered < kTables)
        tables[entered++] = functions;
}

const CNativeFunction* FindNativeFunction(SystemFunctionHandler handler) noexcept {
    for (int t = 0; t < entered; ++t)
        for (const CNativeFunction& f : tables[t])
            if (f.handler == handler)
                return &f;
    return nullptr;
}
