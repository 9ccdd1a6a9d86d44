// What the lines of a program did while it ran, for the values beside the text: for each command
// that stores into a variable or an element, answers a conditional's test or returns a function's
// value, what it did the last time and how many times it did it. The run loop and the steps record
// as they go when the machine is asked to; the native code does not, so a run that records goes
// through the run loop. The record holds no array: an array stored is kept as its sizes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CValue.h"

class CVMCommand;
struct CDebugInfo;

struct CValueEvent {
    enum class Kind : uint8_t { Store, StoreElement, Condition, Return };
    // An element's first indices, an array's first sizes: how many are kept.
    static constexpr int kNumbersKept = 3;

    int32_t command = 0;
    Kind kind = Kind::Store;
    bool array = false;      // the value was an array: `numbers` hold its sizes
    bool holds = false;      // a condition's answer
    uint64_t count = 0;      // how many times the command did it
    uint64_t serial = 0;     // the record's clock then: a line shows its latest event
    CValue value;            // stored or returned; never an array
    int32_t numberCount = 0; // an element's indices, or an array's dimensions, all of them
    int32_t numbers[kNumbersKept] = {};
};

class CValueRecord {
public:
    // The commands to record in `code`, by the debug table: stores into named places, element
    // stores, the conditionals' tests, the functions' returns. The events start empty.
    void Prepare(std::span<const CVMCommand> code, const CDebugInfo& info);
    // Every event back to nothing done; the commands stay.
    void Clear();

    // The event of command `index`, or null when it is not recorded.
    CValueEvent* EventOf(int32_t index) noexcept {
        return static_cast<uint32_t>(index) < eventOf.size() && eventOf[size_t(index)] >= 0
                   ? &events[size_t(eventOf[size_t(index)])]
                   : nullptr;
    }
    const std::vector<CValueEvent>& Events() const noexcept { return events; }
    uint64_t Clock() const noexcept { return clock; }

    // --- the worker, as a command ends ---
    // A variable or a parameter now holds `value`; a function returns it.
    void Stored(CValueEvent& event, const CValue& value) {
        Count(event);
        Keep(event, value);
    }
    // An element now holds `value`: `indices` of them `indexCount`, the first dimension's first.
    void StoredElement(CValueEvent& event, const CValue& value, const int32_t* indices,
                       int32_t indexCount);
    void Tested(CValueEvent& event, bool holds) {
        Count(event);
        event.holds = holds;
    }

    // What a checkpoint keeps of the record, and puts back.
    struct CSaved {
        std::vector<CValueEvent> events;
        uint64_t clock = 0;
        size_t Bytes() const { return events.size() * sizeof(CValueEvent); }
    };
    CSaved Save() const { return {events, clock}; }
    void Restore(const CSaved& saved);

private:
    void Count(CValueEvent& event) noexcept {
        ++event.count;
        event.serial = ++clock;
    }
    void Keep(CValueEvent& event, const CValue& value) {
        if (value.GetType() == ValueType::Array)
            KeepSizes(event, value);
        else {
            event.array = false;
            event.value = value;
        }
    }
    void KeepSizes(CValueEvent& event, const CValue& array);

    std::vector<int32_t> eventOf; // by command: its event, -1 for none
    std::vector<CValueEvent> events;
    uint64_t clock = 0;
};
