// One command of the machine: an opcode, its operand and the source line that produced it.
#pragma once

#include <cstdint>
#include <iterator>

#include "CValue.h"

enum class Opcode : int32_t {
#define KAVRO_OPCODE(name, ...) name,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};

inline constexpr int32_t kOpcodeCount = 30;

// Whether a command's opcode number is one of the table's: a loaded command may hold any.
constexpr bool IsKnownOpcode(int32_t opcode) {
    return opcode >= 0 && opcode < kOpcodeCount;
}

// How a command changes the stack (the columns of Opcodes.def): how deep below the top it reads,
// how many values it pops and pushes, -1 where the operand decides. A command with a count (at
// depth `countAt` below the top; -1 for none) reads and pops as many values more as it says.
struct CStackEffect {
    int32_t reads, pops, pushes, countAt;
};

inline constexpr CStackEffect kStackEffects[] = {
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt) {reads, pops, pushes, countAt},
#include "Opcodes.def"
#undef KAVRO_OPCODE
};
static_assert(std::size(kStackEffects) == kOpcodeCount);

// `opcode` must be one of the table's.
constexpr const CStackEffect& StackEffect(Opcode opcode) {
    return kStackEffects[static_cast<int32_t>(opcode)];
}

// The listing name of an opcode number, "UNKNOWN" outside the table.
const char* OpcodeName(int32_t opcode) noexcept;

class CVirtualMachine;
class CVMStack;
class CVMMemory;

class CVMCommand {
public:
    CVMCommand() = default;
    CVMCommand(Opcode opcode, const CValue& operand, int32_t line = -1)
        : operand(operand), opcode(opcode), line(line) {}

    const char* GetName() const noexcept { return OpcodeName(static_cast<int32_t>(opcode)); }

    // Executes this command; false for End. On entry the machine's pc already designates the next
    // command. Raises ERunTime, or ESituation for a division by zero.
    bool Execute(CVirtualMachine& machine, CVMStack& stack, CVMMemory& memory) const;

    CValue operand;
    Opcode opcode = Opcode::End;
    int32_t line = -1; // 1-based; -1 for none
};
