// The end of a run as every engine must leave it alike: the output, the error, the stack, pc and
// the frame, the current command, the memory, and the arrays the machine made at run time that a
// collection leaves, their number, their bytes and the references to them. A leak or an early
// free on one engine shows in the census; an audit checks the heap's count of references against
// the values that hold them, and its account of bytes against the arrays.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "text/Cp1251.h"
#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"

struct CMachineOutcome {
    std::string error, output, stack, memory, current;
    int32_t pc = 0, frame = 0;
    CHeapCensus arrays;
    std::string audit; // what does not add up in the references, "" when they do

    bool operator==(const CMachineOutcome&) const = default;

    // Every field, UTF-8, for a failure's message.
    std::string Describe() const {
        return "error \"" + cp1251::ToUtf8(error) + "\" pc " + std::to_string(pc) + " frame " +
               std::to_string(frame) + " current " + cp1251::ToUtf8(current) + "\n  stack " +
               cp1251::ToUtf8(stack) + "\n  memory " + cp1251::ToUtf8(memory) + "\n  arrays " +
               std::to_string(arrays.arrays) + " of " + std::to_string(arrays.bytes) +
               " bytes, references " + std::to_string(arrays.references) + " (held by arrays " +
               std::to_string(arrays.held) + ") " + audit + "\n  output " +
               cp1251::ToUtf8(output.substr(0, 400)) + "\n";
    }
};

namespace outcome {

// The arrays the code holds as operands: made by the compiler, in no heap.
inline std::set<const CVMArray*> LiteralArrays(const CVirtualMachine& machine) {
    std::set<const CVMArray*> literals;
    for (const CVMCommand& c : machine.GetCode())
        if (c.operand.GetType() == ValueType::Array)
            literals.insert(c.operand.ArrayPointer());
    return literals;
}

// The references to the heap's arrays must be those that the stack, the memory, the code's arrays
// and the heap's own arrays hold. A free stack cell holds none once a run has ended well; an error
// may leave one there in the cell of an operand it refused (the next run empties the stack).
inline std::string Audit(const CVirtualMachine& machine, const CHeapCensus& census,
                         bool endedWell) {
    const std::set<const CVMArray*> literals = LiteralArrays(machine);
    int64_t outside = 0;
    const auto count = [&](const CValue& v) {
        outside += v.GetType() == ValueType::Array && literals.count(v.ArrayPointer()) == 0;
    };
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = 0; i < stack.GetSize(); ++i) {
        if (endedWell && i >= stack.GetCount() && stack.At(i).GetType() == ValueType::Array)
            return "free stack cell " + std::to_string(i) + " holds an array";
        count(stack.At(i));
    }
    for (int32_t i = 0; i < machine.GetMemory().GetSize(); ++i)
        count(machine.GetMemory().At(i));
    for (const CVMArray* literal : literals)
        for (int64_t i = 0; i < literal->GetElementCount(); ++i)
            count(literal->Element(i));
    if (census.references != outside + census.held)
        return "the heap counts " + std::to_string(census.references) +
               " references, the values hold " + std::to_string(outside + census.held);
    if (census.bytes != machine.GetArrays().GetBytes())
        return "the arrays take " + std::to_string(census.bytes) + " bytes, the account says " +
               std::to_string(machine.GetArrays().GetBytes());
    return "";
}

} // namespace outcome

// The machine must not be running.
inline CMachineOutcome OutcomeOf(const CVirtualMachine& machine, std::string error,
                                 std::string output) {
    CMachineOutcome o;
    o.error = std::move(error);
    o.output = std::move(output);
    o.pc = machine.GetPc();
    o.frame = machine.GetStack().GetFrame();
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = 0; i < stack.GetCount(); ++i)
        o.stack += stack.At(i).ToString() + "|";
    const CVMMemory& memory = machine.GetMemory();
    for (int32_t i = 0; i < memory.GetSize(); ++i)
        if (memory.At(i).GetType() != ValueType::Empty32)
            o.memory += std::to_string(i) + "=" + memory.At(i).ToString() + " ";
    const CVMCommand& current = machine.GetCurrent();
    o.current = std::string(current.GetName()) + " " + current.operand.ToString() + " line " +
                std::to_string(current.line);
    o.arrays = machine.GetArrays().Census();
    o.audit = outcome::Audit(machine, o.arrays, o.error.empty());
    return o;
}
