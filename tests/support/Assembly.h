// Hand-assembled programs for the machine's tests.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/CScriptedTerminal.h"
#include "sysfuncs/SystemFunctions.h"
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
inline CValue Sys(const CSystemFunction* f) {
    return CValue(f);
}
inline CValue E() {
    return CValue();
}

inline CVMCommand C(Opcode opcode, CValue operand = CValue(), int32_t line = -1) {
    return CVMCommand(opcode, operand, line);
}

// The message of the run-time error that `action` raises, or "".
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERunTime& e) {
        return e.message;
    }
    return "";
}

// s := 0; для i от 1 до limit цикл s := s + i повторить; the result into cell 2. Commands 7 to
// 19 are the loop, as the compiler makes it of the statement.
inline std::vector<CVMCommand> SummingLoop(int32_t limit) {
    return {
        C(Opcode::Load, I(0), 2),     C(Opcode::Store, Ref(0), 2), C(Opcode::Push, E(), 2),
        C(Opcode::Store, Ref(1), 2),  C(Opcode::Load, I(1), 3),    C(Opcode::Store, Ref(1), 3),
        C(Opcode::Jump, Lab(15), 3),  C(Opcode::Load, Ref(1), 3),  C(Opcode::Load, I(1), 3),
        C(Opcode::Add, E(), 3),       C(Opcode::Store, Ref(1), 3), C(Opcode::Load, Ref(1), 3),
        C(Opcode::Load, I(limit), 3), C(Opcode::Greater, E(), 3),  C(Opcode::Cond, Lab(20), 3),
        C(Opcode::Load, Ref(0), 3),   C(Opcode::Load, Ref(1), 3),  C(Opcode::Add, E(), 3),
        C(Opcode::Store, Ref(0), 3),  C(Opcode::Jump, Lab(7), 3),  C(Opcode::Load, Ref(0), 4),
        C(Opcode::Store, Ref(2), 4),  C(Opcode::End, E(), 5),
    };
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
    {
        // The worker holds the lock from the run's end until it has seen to it (EndRun).
        CVirtualMachine::CViewLock settled(machine);
    }
    try {
        machine.Poll();
    } catch (const ERunTime& error) {
        return error.message;
    }
    return "";
}

// One program on the three engines: single steps, the worker's run loop and its native code. Each
// error is the message the run ended with, or "".
struct CEngines {
    explicit CEngines(const std::vector<CVMCommand>& code) {
        interpreted.SetEngine(CVirtualMachine::Engine::Loop);
        for (CVirtualMachine* machine : {&stepped, &interpreted, &native})
            machine->InstallCode(code);
        errors = {RunDirect(stepped), RunOnWorker(interpreted), RunOnWorker(native)};
    }
    std::array<const CVirtualMachine*, 3> Machines() const {
        return {&stepped, &interpreted, &native};
    }

    CScriptedTerminal terminal;
    CVirtualMachine stepped{terminal}, interpreted{terminal}, native{terminal};
    std::array<std::string, 3> errors;
};

// The stack from the bottom up, as display texts.
inline std::vector<std::string> StackTexts(const CVirtualMachine& machine) {
    std::vector<std::string> texts;
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = stack.GetCount() - 1; i >= 0; --i)
        texts.push_back(stack.Peek(i).ToString());
    return texts;
}

} // namespace assembly
