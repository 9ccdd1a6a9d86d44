// Execution of one command against the machine, its stack and its memory.
#include "CVMArray.h"
#include "CVMCommand.h"
#include "CVirtualMachine.h"

namespace {
// Pops the right operand and applies the operation to the left one in place.
template <void (CValue::*operation)(const CValue&)>
void Binary(CVMStack& stack) {
    const CValue right = stack.Pop();
    (stack.Peek(0).*operation)(right);
}
} // namespace

bool CVMCommand::Execute(CVirtualMachine& machine, CVMStack& stack, CVMMemory& memory) const {
    int32_t& pc = machine.Pc();
    switch (opcode) {
    case Opcode::End: return false;
    case Opcode::Push: stack.Push(operand); break;
    case Opcode::Load:
        switch (operand.GetType()) {
        case ValueType::Reference: stack.Push(memory.At(operand.Number())); break;
        case ValueType::Parameter: stack.Push(stack.FrameAt(operand.Number())); break;
        default: stack.Push(operand); break;
        }
        break;
    case Opcode::Store:
        switch (operand.GetType()) {
        case ValueType::Reference: {
            CValue value = stack.Pop();
            memory.At(operand.Number()) = std::move(value);
            break;
        }
        case ValueType::Parameter: {
            CValue value = stack.Pop();
            stack.FrameAt(operand.Number()) = std::move(value);
            break;
        }
        default: stack.Pop(); break;
        }
        break;
    case Opcode::Call: {
        if (operand.GetType() == ValueType::SystemFunction) {
            (machine.*operand.Handler())();
            break;
        }
        stack.Push(CValue::Integer(stack.GetFrame()));
        stack.Push(CValue(ValueType::Label, pc));
        pc = operand.AsFunction();
        const int32_t n = stack.Peek(2).AsInteger();
        // Wraps like the machine's integers for a nonsensical count; FrameAt then refuses it.
        stack.SetFrame(static_cast<int32_t>(static_cast<uint32_t>(stack.GetCount()) -
                                            static_cast<uint32_t>(n) - 3u));
        break;
    }
    case Opcode::Jump: pc = operand.AsLabel(); break;
    case Opcode::Cond:
        if (stack.Pop().AsInteger() != 0)
            pc = operand.AsLabel();
        break;
    case Opcode::Ret: {
        CValue result = stack.Pop();
        pc = stack.Pop().AsLabel();
        stack.SetFrame(stack.Pop().AsInteger());
        const int32_t n = stack.Pop().AsInteger();
        for (int32_t i = 0; i < n; ++i)
            stack.Pop();
        stack.Push(result);
        break;
    }
    case Opcode::Throw: machine.SearchSituation(operand); break;
    case Opcode::Handle: {
        CValue situation = stack.Pop();
        stack.Push(CValue::Integer(stack.GetFrame()));
        stack.Push(operand);
        stack.Push(situation);
        break;
    }
    case Opcode::StopHandle:
        for (int i = 0; i < 3; ++i)
            stack.Pop();
        break;
    case Opcode::Double: {
        CValue top = stack.Peek(0);
        stack.Push(top);
        break;
    }
    case Opcode::LoadArr: {
        CVMArray* array = stack.Pop().AsArray();
        CValue element = array->ElementAt(stack);
        stack.Push(element);
        break;
    }
    case Opcode::StoreArr: {
        CValue arrayValue = stack.Pop();
        CVMArray* array = arrayValue.AsArray();
        CValue value = stack.Pop();
        array->ElementAt(stack) = std::move(value);
        break;
    }
    case Opcode::Assert: {
        const int32_t n = stack.Peek(2).AsInteger();
        if (n != operand.AsInteger())
            ThrowRunTime(msg::kParameterCountMismatch);
        break;
    }
    case Opcode::Add: Binary<&CValue::Add>(stack); break;
    case Opcode::Sub: Binary<&CValue::Sub>(stack); break;
    case Opcode::Mul: Binary<&CValue::Mul>(stack); break;
    case Opcode::Div: Binary<&CValue::Div>(stack); break;
    case Opcode::Neg: stack.Peek(0).Neg(); break;
    case Opcode::Le: Binary<&CValue::Le>(stack); break;
    case Opcode::Ge: Binary<&CValue::Ge>(stack); break;
    case Opcode::Less: Binary<&CValue::Less>(stack); break;
    case Opcode::Greater: Binary<&CValue::Greater>(stack); break;
    case Opcode::Equal: Binary<&CValue::Equal>(stack); break;
    case Opcode::Ne: Binary<&CValue::Ne>(stack); break;
    case Opcode::And: Binary<&CValue::And>(stack); break;
    case Opcode::Or: Binary<&CValue::Or>(stack); break;
    case Opcode::Not: stack.Peek(0).Not(); break;
    case Opcode::Type: {
        const auto tag = static_cast<int32_t>(stack.Pop().GetType());
        stack.Push(CValue(ValueType::Type, tag));
        break;
    }
    default: ThrowRunTime(msg::kUnsupportedCommand);
    }
    return true;
}
