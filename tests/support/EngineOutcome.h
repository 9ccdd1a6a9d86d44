// One program on each of the three engines, every machine with a terminal of its own, and all that
// a run leaves behind to compare: the error, the output, the stack, pc, the frame, the memory and
// the accounting of the heap's arrays.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "vm/CVMArrayHeap.h"

namespace assembly {

struct CEngineOutcome {
    std::string error, output;
    std::vector<std::string> stack, memory;
    int32_t pc = 0, frame = 0;
    CHeapCensus heap;
    bool operator==(const CEngineOutcome&) const = default;
};

inline void PrintTo(const CEngineOutcome& o, std::ostream* out) {
    *out << "error [" << o.error << "] output [" << o.output << "] pc " << o.pc << " frame "
         << o.frame << " arrays " << o.heap.arrays << " of " << o.heap.bytes
         << " bytes, references " << o.heap.references << " stack";
    for (const std::string& text : o.stack)
        *out << " [" << text << "]";
    for (size_t cell = 0; cell < o.memory.size(); ++cell)
        if (o.memory[cell] != "пусто32"_cp)
            *out << " cell " << cell << " [" << o.memory[cell] << "]";
}

// A value's display text, and a real's bits, which show what the text hides: -0.0, a NaN's sign
// and payload, the digits past the sixth.
inline std::string TextAndBits(const CValue& v) {
    std::string text = v.ToString();
    if (v.GetType() == ValueType::Real64 || v.GetType() == ValueType::Real32)
        text += " bits " + std::to_string(v.Bits());
    return text;
}

// The run of `code` on `engine`, with `input` typed in advance.
inline CEngineOutcome RunOn(CVirtualMachine::Engine engine, const std::vector<CVMCommand>& code,
                            const std::vector<std::string>& input = {}) {
    CScriptedTerminal terminal;
    for (const std::string& line : input)
        terminal.Type(line);
    CVirtualMachine machine(terminal);
    machine.SetEngine(engine);
    machine.InstallCode(code);
    CEngineOutcome o;
    o.error = RunOnWorker(machine);
    CVirtualMachine::CViewLock lock(machine);
    o.output = terminal.Text();
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = stack.GetCount() - 1; i >= 0; --i)
        o.stack.push_back(TextAndBits(stack.Peek(i)));
    for (int32_t cell = 0; cell < CVirtualMachine::kCells; ++cell)
        o.memory.push_back(TextAndBits(machine.GetMemory().At(cell)));
    o.pc = machine.GetPc();
    o.frame = machine.GetStack().GetFrame();
    o.heap = machine.GetArrays().Census();
    return o;
}

// The outcomes of single steps, the run loop and the native code, in that order.
inline std::array<CEngineOutcome, 3> RunOnEngines(const std::vector<CVMCommand>& code,
                                                  const std::vector<std::string>& input = {}) {
    using Engine = CVirtualMachine::Engine;
    return {RunOn(Engine::Step, code, input), RunOn(Engine::Loop, code, input),
            RunOn(Engine::Native, code, input)};
}

// The same commands with every one of them a jump target, so that the native code runs each by
// its own template and none in a straight run: unreachable jumps to each follow the End.
inline std::vector<CVMCommand> EveryCommandATarget(std::vector<CVMCommand> code) {
    const auto count = static_cast<int32_t>(code.size());
    code.push_back(C(Opcode::End));
    for (int32_t i = 0; i < count; ++i)
        code.push_back(C(Opcode::Jump, Lab(i)));
    return code;
}

} // namespace assembly
