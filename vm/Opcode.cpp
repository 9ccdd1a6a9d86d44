#include "Opcode.h"

namespace {
const char* const kListingNames[] = {
#define KAVRO_OPCODE(name, listing, ...) listing,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};
} // namespace

const char* OpcodeName(int32_t opcode) noexcept {
    return IsKnownOpcode(opcode) ? kListingNames[opcode] : "UNKNOWN";
}
