#include "CValueRecord.h"

#include <algorithm>

#include "CDebugInfo.h"
#include "CVMArray.h"
#include "CVMCommand.h"

namespace {
// The kind of event command `i` makes, or none: a store into a place that has a name (a store
// into anything else drops a call's result), an element store, a conditional's test, a
// function's return.
bool RecordedKind(std::span<const CVMCommand> code, const CDebugInfo& info, int32_t i,
                  CValueEvent::Kind& kind) {
    const CVMCommand& c = code[size_t(i)];
    switch (c.opcode) {
    case Opcode::Store: {
        const ValueType tag = c.operand.GetType();
        kind = CValueEvent::Kind::Store;
        return tag == ValueType::Reference || tag == ValueType::Parameter;
    }
    case Opcode::StoreArr: kind = CValueEvent::Kind::StoreElement; return true;
    case Opcode::Cond: kind = CValueEvent::Kind::Condition; return info.IsCondition(i);
    case Opcode::Ret: {
        kind = CValueEvent::Kind::Return;
        const int32_t routine = info.RoutineAt(i);
        return routine >= 0 && info.routines[size_t(routine)].function &&
               info.routines[size_t(routine)].end == i + 1;
    }
    default: return false;
    }
}
} // namespace

void CValueRecord::Prepare(std::span<const CVMCommand> code, const CDebugInfo& info) {
    eventOf.assign(code.size(), -1);
    events.clear();
    clock = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(code.size()); ++i) {
        CValueEvent::Kind kind{};
        if (!RecordedKind(code, info, i, kind))
            continue;
        eventOf[size_t(i)] = static_cast<int32_t>(events.size());
        CValueEvent event;
        event.command = i;
        event.kind = kind;
        events.push_back(event);
    }
}

void CValueRecord::Clear() {
    for (CValueEvent& event : events) {
        CValueEvent fresh;
        fresh.command = event.command;
        fresh.kind = event.kind;
        event = fresh;
    }
    clock = 0;
}

void CValueRecord::StoredElement(CValueEvent& event, const CValue& value, const int32_t* indices,
                                 int32_t indexCount) {
    Stored(event, value);
    // The indices take the place of an array's sizes: an element that holds an array shows only
    // that it does.
    event.numberCount = indexCount;
    std::copy_n(indices, std::min(indexCount, CValueEvent::kNumbersKept), event.numbers);
}

void CValueRecord::KeepSizes(CValueEvent& event, const CValue& value) {
    const CVMArray& array = *value.ArrayPointer();
    event.array = true;
    event.value = CValue();
    event.numberCount = array.GetDimCount();
    for (int32_t i = 0; i < std::min(array.GetDimCount(), CValueEvent::kNumbersKept); ++i)
        event.numbers[i] = array.GetDim(i);
}

void CValueRecord::Restore(const CSaved& saved) {
    // The same program's record: the events line up with the commands.
    if (saved.events.size() == events.size())
        events = saved.events;
    clock = saved.clock;
}
