// How the steps and the run loop feed the value record from the registers: a condition's answer
// and a function's result are looked at before their command, a store after it, an element
// store's indices and value before it and kept once it succeeded.
#pragma once

#include <algorithm>

#include "CValueRecord.h"
#include "Interpreter.h"

namespace recording {

// Before a conditional's test or a function's return: the value on top.
inline void Before(CRegisters& r, CValueRecord& record, CValueEvent& event) {
    if (r.Count() == 0)
        return; // the command fails
    const CValue& top = r.Top();
    if (event.kind == CValueEvent::Kind::Condition) {
        // The test goes to the next branch unless the "не" of the condition on top is 0.
        if (top.GetType() == ValueType::Integer)
            record.Tested(event, top.Number() == 0);
    } else {
        record.Stored(event, top);
    }
}

// After a store into the place `operand` names.
inline void AfterStore(CRegisters& r, CValueRecord& record, CValueEvent& event,
                       const CValue& operand) {
    record.Stored(event, operand.GetType() == ValueType::Reference ? r.MemoryAt(operand.Number())
                                                                   : r.FrameAt(operand.Number()));
}

// What an element store is about to store, and where: kept when it succeeds.
class CElementStore {
public:
    // The stack: the array on top, below it the value, their count, and the indices.
    explicit CElementStore(CRegisters& r) {
        const int32_t depth = r.Count();
        if (depth < 3 || r.Peek(2).GetType() != ValueType::Integer)
            return;
        const int32_t count = r.Peek(2).Number();
        if (count < 1 || count > depth - 3)
            return;
        value = r.Peek(1);
        indexCount = count;
        for (int32_t i = 0; i < std::min(count, CValueEvent::kNumbersKept); ++i) {
            const CValue& index = r.Peek(2 + count - i);
            indices[i] = index.GetType() == ValueType::Integer ? index.Number() : 0;
        }
    }
    void Stored(CValueRecord& record, CValueEvent& event) const {
        if (indexCount > 0)
            record.StoredElement(event, value, indices, indexCount);
    }

private:
    CValue value;
    int32_t indexCount = 0;
    int32_t indices[CValueEvent::kNumbersKept] = {};
};

} // namespace recording
