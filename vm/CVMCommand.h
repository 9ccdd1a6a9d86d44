// One command of the machine: an opcode, its operand and the source line that produced it.
#pragma once

#include <cstdint>

#include "CValue.h"
#include "Opcode.h"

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
