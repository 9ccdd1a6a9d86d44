/*
 * Expands SystemFunctions.def into one constant table pairing each name with its CVirtualMachine
 * handler, in the list's order.
 */
#include "CSystemFunction.h"

#include "vm/CVirtualMachine.h"

namespace {
const CSystemFunction kTable[] = {
#define KAVRO_SYSTEM_FUNCTION(name, handler) {name##_cp, &CVirtualMachine::handler},
#include "SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION
};
} // namespace

std::span<const CSystemFunction> SystemFunctions() {
    return kTable;
}
