// The semantics of the commands, over the registers of a running program. CVMCommand::Execute
// runs one command with them; the run loop runs many with the registers in locals.
#pragma once

#include "Assert.h"
#include "CFrameRecord.h"
#include "CSystemFunction.h"
#include "CVMArray.h"
#include "CVMCommand.h"
#include "CVirtualMachine.h"

// Whether `index` is one of `count` commands or cells; a negative one never is.
inline bool InBounds(int32_t index, int32_t count) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(count);
}

// pc, the top of the stack and its frame base, and the cells of the stack and the memory. They go
// back to the machine before anything else looks at it: a system function, the situation search.
class CRegisters {
public:
    explicit CRegisters(CVirtualMachine& machine)
        : machine(machine), stack(machine.stack.cells.get()), memory(machine.memory.cells.get()) {
        Load();
    }
    void Load() {
        top = stack + machine.stack.count;
        frame = machine.stack.frame;
        pc = machine.pc;
    }
    void Save() const {
        machine.stack.count = Count();
        machine.stack.frame = frame;
        machine.pc = pc;
    }
    int32_t Count() const { return static_cast<int32_t>(top - stack); }
    // Runs `call`, which works on the machine itself, with the registers handed back to it.
    template <typename Call>
    void CallOut(Call&& call) {
        Save();
        out = true;
        call();
        Load();
        out = false;
    }
    // After an exception: the registers go back unless the machine holds them already, because
    // the exception left a call out before it could take them back.
    void SaveAfterError() {
        if (!out)
            Save();
        out = false;
    }

    // The stack and memory accesses with the checks, in the order, of CVMStack and CVMMemory.
    void Push(const CValue& value) {
        if (top == stack + (CVirtualMachine::kCells - 1))
            ThrowRunTime(msg::kStackExhausted);
        KAVRO_ASSERT(top->GetType() != ValueType::Array); // a free cell holds none
        *top = value;
        ++top;
    }
    // The value moves out of its cell, which holds no array afterwards (see CVMStack).
    CValue Pop() {
        if (top == stack)
            ThrowRunTime(msg::kStackEmpty);
        return std::move(*--top);
    }
    // For an operand that must be a number: read where it lies. Were it an array, the operation
    // would end the run with an error, and the next run starts with an empty stack.
    const CValue& PopOperand() {
        if (top == stack)
            ThrowRunTime(msg::kStackEmpty);
        return *--top;
    }
    // The top itself, which a stack holding nothing does not have.
    CValue& Top() {
        if (top == stack)
            ThrowRunTime(msg::kMemoryBounds);
        return top[-1];
    }
    CValue& Peek(int32_t depth) {
        const int64_t cell = int64_t{Count()} - depth - 1;
        if (cell < 0 || cell >= CVirtualMachine::kCells)
            ThrowRunTime(msg::kMemoryBounds);
        return stack[cell];
    }
    CValue& FrameAt(int32_t index) {
        const int64_t cell = int64_t{frame} + index;
        if (cell < 0 || cell >= Count())
            ThrowRunTime(msg::kOutsideStack);
        return stack[cell];
    }
    CValue& MemoryAt(int32_t index) {
        if (!InBounds(index, CVirtualMachine::kCells))
            ThrowRunTime(msg::kMemoryBounds);
        return memory[index];
    }

    CVirtualMachine& machine;
    CValue* const stack;
    CValue* const memory;
    CValue* top = nullptr;
    int32_t frame = 0;
    int32_t pc = 0;

private:
    bool out = false;
};

namespace semantics {

inline void Load(CRegisters& r, const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference: r.Push(r.MemoryAt(operand.Number())); break;
    case ValueType::Parameter: r.Push(r.FrameAt(operand.Number())); break;
    default: r.Push(operand); break;
    }
}

inline void StoreInto(CValue& target, CValue&& popped) {
    target = std::move(popped);
}

inline void Store(CRegisters& r, const CValue& operand) {
    switch (operand.GetType()) {
    case ValueType::Reference: {
        CValue value = r.Pop();
        StoreInto(r.MemoryAt(operand.Number()), std::move(value));
        break;
    }
    case ValueType::Parameter: {
        CValue value = r.Pop();
        StoreInto(r.FrameAt(operand.Number()), std::move(value)); // against the lowered count
        break;
    }
    default: r.Pop(); break;
    }
}

// A user function: the frame record completed above the arguments and their count.
inline void CallFunction(CRegisters& r, const CValue& operand) {
    static_assert(CFrameRecord::kReturnLabel == CFrameRecord::kCallerFrame + 1);
    r.Push(CValue::Integer(r.frame));
    r.Push(CValue(ValueType::Label, r.pc));
    r.pc = operand.AsFunction();
    const int32_t n = r.Peek(CFrameRecord::DepthAtEntry(CFrameRecord::kCount)).AsInteger();
    // A nonsensical count wraps like the machine's integers; FrameAt then refuses it.
    constexpr auto kRecord = static_cast<uint32_t>(CFrameRecord::kCells);
    r.frame =
        static_cast<int32_t>(static_cast<uint32_t>(r.Count()) - static_cast<uint32_t>(n) - kRecord);
}

inline void CallSystem(CRegisters& r, const CSystemFunction* function) {
    if (function == nullptr) // a system-function value the compiler never makes
        ThrowRunTime(msg::kFunctionExpected);
    r.CallOut([&] { function->handler(r.machine); });
}

// The result on top, the frame record below it, popped from its last cell down.
inline void Ret(CRegisters& r) {
    CValue result = r.Pop();
    r.pc = r.Pop().AsLabel();
    r.frame = r.Pop().AsInteger();
    const int32_t n = r.Pop().AsInteger();
    for (int32_t i = 0; i < n; ++i)
        r.Pop();
    r.Push(result);
}

inline void Cond(CRegisters& r, const CValue& operand) {
    if (r.PopOperand().AsInteger() != 0)
        r.pc = operand.AsLabel();
}

inline void Throw(CRegisters& r, const CValue& situation) {
    r.CallOut([&] { r.machine.SearchSituation(situation); });
}

// A handler record: the frame base, the handler's label, the situation.
inline void Handle(CRegisters& r, const CValue& label) {
    CValue situation = r.Pop();
    r.Push(CValue::Integer(r.frame));
    r.Push(label);
    r.Push(situation);
}

inline void StopHandle(CRegisters& r) {
    for (int i = 0; i < 3; ++i)
        r.Pop();
}

inline void Double(CRegisters& r) {
    r.Push(r.Top());
}

inline void LoadArr(CRegisters& r) {
    const CValue arrayValue = r.Pop(); // keeps the array alive meanwhile
    CVMArray* array = arrayValue.AsArray();
    r.Push(array->ElementAt(r));
}

inline void StoreArr(CRegisters& r) {
    const CValue arrayValue = r.Pop();
    CVMArray* array = arrayValue.AsArray();
    CValue value = r.Pop();
    CValue& element = array->ElementAt(r);
    if (value.GetType() == ValueType::Array)
        array->NoteArrayStored();
    element = std::move(value);
}

inline void Assert(CRegisters& r, const CValue& operand) {
    const int32_t n = r.Peek(CFrameRecord::DepthAtEntry(CFrameRecord::kCount)).AsInteger();
    if (n != operand.AsInteger())
        ThrowRunTime(msg::kParameterCountMismatch);
}

// Pops the right operand and applies the operation to the left one in place.
template <void (CValue::*operation)(const CValue&)>
void Binary(CRegisters& r) {
    const CValue& right = r.PopOperand();
    (r.Top().*operation)(right);
}

inline void Type(CRegisters& r) {
    const auto tag = static_cast<int32_t>(r.Pop().GetType());
    r.Push(CValue(ValueType::Type, tag));
}

// One command; false for End.
[[gnu::always_inline]] inline bool Execute(CRegisters& r, const CVMCommand& command) {
    if (!IsKnownOpcode(command.opcode))
        ThrowRunTime(msg::kUnsupportedCommand);
    const CValue& operand = command.operand;
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch" // every opcode of the table has its case
    switch (command.opcode) {
// A binary operation is CValue's member of its own name.
#define KAVRO_OPCODE(...)
#define KAVRO_BINARY(name, ...)                                                                    \
    case Opcode::name:                                                                             \
        Binary<&CValue::name>(r);                                                                  \
        break;
#include "Opcodes.def"
#undef KAVRO_OPCODE
    case Opcode::End: return false;
    case Opcode::Push: r.Push(operand); break;
    case Opcode::Load: Load(r, operand); break;
    case Opcode::Store: Store(r, operand); break;
    case Opcode::Call:
        if (operand.GetType() == ValueType::SystemFunction)
            CallSystem(r, operand.SystemFunction());
        else
            CallFunction(r, operand);
        break;
    case Opcode::Jump: r.pc = operand.AsLabel(); break;
    case Opcode::Cond: Cond(r, operand); break;
    case Opcode::Ret: Ret(r); break;
    case Opcode::Throw: Throw(r, operand); break;
    case Opcode::Handle: Handle(r, operand); break;
    case Opcode::StopHandle: StopHandle(r); break;
    case Opcode::Double: Double(r); break;
    case Opcode::LoadArr: LoadArr(r); break;
    case Opcode::StoreArr: StoreArr(r); break;
    case Opcode::Assert: Assert(r, operand); break;
    case Opcode::Neg: r.Top().Neg(); break;
    case Opcode::Not: r.Top().Not(); break;
    case Opcode::Type: Type(r); break;
    }
#pragma GCC diagnostic pop
    return true;
}

} // namespace semantics
