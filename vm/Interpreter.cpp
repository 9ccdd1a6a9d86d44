// Execution of one command against the machine, its stack and its memory.
#include "Interpreter.h"

bool CVMCommand::Execute(CVirtualMachine& machine, CVMStack& stack, CVMMemory& memory) const {
    (void)stack, (void)memory; // the machine's own, which the registers reach through it
    CRegisters r(machine);
    try {
        const bool more = semantics::Execute(r, *this);
        r.Save();
        return more;
    } catch (...) {
        r.SaveAfterError(); // what was popped or pushed before the failure stays so
        throw;
    }
}
