// Hand-assembled programs for the machine's tests.
#pragma once

#include <string>
#include <vector>

#include "vm/CVMCommand.h"
#include "vm/CVirtualMachine.h"

namespace assembly {

inline CValue I(int32_t n) {
    return CValue::Integer(n);
}
inline CValue R(double x) {
    return CValue::Real64(x);
}
inline CValue F(float x) {
    return CValue::Real32(x);
}
inline CValue Ref(int32_t n) {
    return CValue(ValueType::Reference, n);
}
inline CValue Par(int32_t n) {
    return CValue(ValueType::Parameter, n);
}
inline CValue Lab(int32_t n) {
    return CValue(ValueType::Label, n);
}
inline CValue Fn(int32_t n) {
    return CValue(ValueType::Function, n);
}
inline CValue Sit(int32_t n) {
    return CValue(ValueType::Situation, n);
}
inline CValue Typ(int32_t n) {
    return CValue(ValueType::Type, n);
}
inline CValue Sys(SystemFunctionHandler h) {
    return CValue(h);
}
inline CValue E() {
    return CValue();
}

inline CVMCommand C(Opcode opcode, CValue operand = CValue(), int32_t line = -1) {
    return CVMCommand(opcode, operand, line);
}

// Steps the machine on the calling thread until it executes End; the machine must be stopped.
// Returns the message of the run-time error that ended it, or "" after End.
inline std::string RunDirect(CVirtualMachine& machine, long maxSteps = 10'000'000) {
    try {
        for (long i = 0; i < maxSteps; ++i) {
            machine.Step();
            if (machine.GetCurrent().opcode == Opcode::End)
                return "";
        }
        return "step limit";
    } catch (const ERunTime& error) {
        return error.message;
    }
}

// Runs the machine on its worker thread in the Run mode until it stops; returns the message of
// the run-time error that ended it, or "".
inline std::string RunOnWorker(CVirtualMachine& machine) {
    machine.Start(StepMode::Run, -1);
    while (machine.GetState() == VMState::Running)
        machine.WaitWhileRunning(std::chrono::milliseconds(100));
    try {
        machine.Poll();
    } catch (const ERunTime& error) {
        return error.message;
    }
    return "";
}

// The stack from the bottom up, as display texts.
inline std::vector<std::string> StackTexts(const CVirtualMachine& machine) {
    std::vector<std::string> texts;
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = stack.GetCount() - 1; i >= 0; --i)
        texts.push_back(stack.Peek(i).ToString());
    return texts;
}

} // namespace assembly
