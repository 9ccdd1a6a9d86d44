#include "SystemFunctions.h"

#include "NumberFunctions.h"
#include "text/Cp1251.h"

using namespace sysfuncs; // the rows name the computations as number::…

#define KAVRO_SYSTEM_FUNCTION(name, handler, ofNumber, ofReals, realResult, inlined)               \
    constinit const CSystemFunction Sys##handler{name##_cp,  &sysfuncs::handler,                   \
                                                 ofNumber,   ofReals,                              \
                                                 realResult, CSystemFunction::Inline::inlined};
#define KAVRO_OPERATOR_HANDLER(handler, ...) KAVRO_SYSTEM_FUNCTION("", handler, __VA_ARGS__)
#include "SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION

namespace {
const CSystemFunction* const kNamed[] = {
#define KAVRO_SYSTEM_FUNCTION(name, handler, ...) &Sys##handler,
#include "SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION
};
} // namespace

std::span<const CSystemFunction* const> SystemFunctions() {
    return kNamed;
}
