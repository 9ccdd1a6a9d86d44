// The whole state of a machine at rest as one text, for telling two moments of a run apart: pc,
// the frame, the stack and the memory with every array they reach, element by element (an array
// met again is named by the order it was first met in, so that sharing shows and the arrays'
// addresses do not), the code's constant arrays, the command last executed, the position, where
// the run stands in its journal, and the value record.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"

namespace state {

class CDumper {
public:
    static constexpr int64_t kLarge = 1024;

    // Appends: GCC 12 sees false overlaps in sums of strings inlined this deep.
    CDumper& operator<<(std::string_view part) {
        text.append(part);
        return *this;
    }
    CDumper& operator<<(int64_t n) { return *this << std::string_view(std::to_string(n)); }
    CDumper& operator<<(uint64_t n) { return *this << std::string_view(std::to_string(n)); }
    CDumper& operator<<(int32_t n) { return *this << int64_t{n}; }

    void Value(const CValue& v) {
        if (v.GetType() != ValueType::Array) {
            *this << static_cast<int32_t>(v.GetType()) << ":" << std::string_view(v.ToString());
            if (v.GetType() == ValueType::Real64 || v.GetType() == ValueType::Real32)
                *this << "/" << v.Bits();
            return;
        }
        const CVMArray* array = v.ArrayPointer();
        const auto [known, fresh] = seen.emplace(array, int32_t(seen.size()));
        *this << "#" << known->second;
        if (!fresh)
            return;
        *this << "[";
        for (int32_t d = 0; d < array->GetDimCount(); ++d)
            *this << array->GetDim(d) << " ";
        *this << "]{";
        // A large array's plain values as one hash of their tags and bits: exactly as telling,
        // without a text of hundreds of megabytes.
        const bool large = array->GetElementCount() > kLarge;
        uint64_t hash = 1469598103934665603u;
        for (int64_t i = 0; i < array->GetElementCount(); ++i) {
            const CValue& element = array->Element(i);
            if (large && element.GetType() != ValueType::Array) {
                hash =
                    (hash ^ (uint64_t(element.GetType()) * 0x9E3779B97F4A7C15u ^ element.Bits())) *
                    1099511628211u;
                continue;
            }
            *this << i << ":";
            Value(element);
            *this << ",";
        }
        if (large)
            *this << "hash " << hash;
        *this << "}";
    }
    std::string text;

private:
    std::map<const CVMArray*, int32_t> seen;
};

inline std::string Of(const CVirtualMachine& machine) {
    CVirtualMachine::CViewLock lock(machine);
    CDumper d;
    const CVMCommand& current = machine.GetCurrent();
    d << "state " << static_cast<int32_t>(machine.GetState()) << " pc " << machine.GetPc()
      << " frame " << machine.GetStack().GetFrame() << " position " << machine.GetPosition()
      << " current " << current.GetName() << " " << std::string_view(current.operand.ToString())
      << " line " << current.line << "\nstack ";
    const CVMStack& stack = machine.GetStack();
    for (int32_t i = 0; i < stack.GetCount(); ++i) {
        d.Value(stack.At(i));
        d << "|";
    }
    d << "\nmemory ";
    for (int32_t i = 0; i < machine.GetMemory().GetSize(); ++i)
        if (machine.GetMemory().At(i).GetType() != ValueType::Empty32) {
            d << i << "=";
            d.Value(machine.GetMemory().At(i));
            d << " ";
        }
    d << "\nconstants ";
    for (const CVMCommand& c : machine.GetCode())
        if (c.operand.GetType() == ValueType::Array)
            d.Value(c.operand);
    const CRunJournal::CCursor cursor = machine.GetJournal().GetCursor();
    d << "\njournal " << cursor.inputs << " " << cursor.randoms << " " << cursor.output
      << "\nrecord";
    for (const CValueEvent& e : machine.GetValueRecord().Events()) {
        if (e.count == 0)
            continue;
        d << " " << e.command << ":" << e.count << "@" << e.serial << "=";
        d.Value(e.value);
        d << (e.holds ? "+" : "-");
        for (int32_t i = 0; i < std::min(e.numberCount, CValueEvent::kNumbersKept); ++i)
            d << "," << e.numbers[i];
    }
    return d.text;
}

} // namespace state
