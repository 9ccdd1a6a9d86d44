#include "CLineValues.h"

#include <algorithm>

#include "text/Cp1251.h"
#include "vm/CVMArray.h"
#include "vm/CVirtualMachine.h"

namespace {
// How many of an array's elements the pointer's value shows.
constexpr int64_t kElementsShown = 5;
const char* const kYes = "да"_cp;
const char* const kNo = "нет"_cp;
const char* const kAnArray = "массив"_cp;
const char* const kMore = "\x85"; // "…" in Windows-1251

// "[3, 4]": numbers between brackets; `more` when there were more than those.
std::string Bracketed(const int32_t* numbers, int32_t count, int32_t kept) {
    std::string text = "[";
    for (int32_t i = 0; i < std::min(count, kept); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(numbers[i]);
    }
    if (count > kept)
        text.append(", ").append(kMore);
    return text + "]";
}

// The name of the variable or parameter `place` at command `pc`, or empty.
std::string NameOf(const CDebugInfo& info, const CValue& place, int32_t pc) {
    const ValueType tag = place.GetType();
    if (tag != ValueType::Reference && tag != ValueType::Parameter)
        return {};
    const int32_t routine = info.RoutineAt(pc);
    std::string found;
    for (const CDebugName& name : info.names) {
        if (name.place.GetType() != tag || name.place.Number() != place.Number() ||
            !name.VisibleAt(pc))
            continue;
        if (name.IsParameter() && name.routine != routine)
            continue;
        found = name.name; // declared later, so further in: it hides the one before
    }
    return found;
}

std::string EventText(const CVirtualMachine& machine, const CValueEvent& event) {
    const CDebugInfo& info = machine.GetDebugInfo();
    const std::span<const CVMCommand> code = machine.GetCode();
    const CVMCommand& command = code[size_t(event.command)];
    const auto value = [&] {
        return event.array ? Bracketed(event.numbers, event.numberCount, CValueEvent::kNumbersKept)
                           : event.value.ToString();
    };
    switch (event.kind) {
    case CValueEvent::Kind::Condition: return event.holds ? kYes : kNo;
    case CValueEvent::Kind::Store: {
        const std::string name = NameOf(info, command.operand, event.command);
        return name.empty() ? std::string() : name + " = " + value();
    }
    case CValueEvent::Kind::StoreElement: {
        // The array comes from the variable loaded just before the store.
        std::string name;
        if (event.command > 0 && code[size_t(event.command - 1)].opcode == Opcode::Load)
            name = NameOf(info, code[size_t(event.command - 1)].operand, event.command - 1);
        if (name.empty())
            return {};
        return name + Bracketed(event.numbers, event.numberCount, CValueEvent::kNumbersKept) +
               " = " + (event.array ? std::string(kAnArray) : event.value.ToString());
    }
    case CValueEvent::Kind::Return: {
        const int32_t routine = info.RoutineAt(event.command);
        return routine < 0 ? std::string() : info.routines[size_t(routine)].name + " = " + value();
    }
    }
    return {};
}
} // namespace

void CLineValues::Capture(const CVirtualMachine& machine) {
    lines.clear();
    const std::span<const CVMCommand> code = machine.GetCode();
    // The latest event of each line.
    std::map<int32_t, const CValueEvent*> latest;
    for (const CValueEvent& event : machine.GetValueRecord().Events()) {
        if (event.count == 0 || event.command >= static_cast<int32_t>(code.size()))
            continue;
        const CValueEvent*& shown = latest[code[size_t(event.command)].line];
        if (shown == nullptr || shown->serial < event.serial)
            shown = &event;
    }
    for (const auto& [line, event] : latest) {
        std::string text = EventText(machine, *event);
        if (text.empty())
            continue;
        // The times the line did what it shows: every store of it into the same place (a counted
        // loop's header sets its variable twice over), or its one test or return.
        uint64_t count = 0;
        for (const CValueEvent& other : machine.GetValueRecord().Events())
            if (&other == event ||
                (other.kind == event->kind && event->kind == CValueEvent::Kind::Store &&
                 code[size_t(other.command)].line == line &&
                 code[size_t(other.command)].operand.GetType() ==
                     code[size_t(event->command)].operand.GetType() &&
                 code[size_t(other.command)].operand.Number() ==
                     code[size_t(event->command)].operand.Number()))
                count += other.count;
        lines[line] = {std::move(text), count};
    }
}

std::string ValueText(const CValue& value) {
    if (value.GetType() != ValueType::Array)
        return value.ToString();
    const CVMArray& array = *value.ArrayPointer();
    std::string text = "[";
    for (int32_t d = 0; d < array.GetDimCount(); ++d) {
        if (d > 0)
            text += ", ";
        text += std::to_string(array.GetDim(d));
    }
    return text + "]";
}

std::string ValueWithElements(const CValue& value) {
    std::string text = ValueText(value);
    if (value.GetType() != ValueType::Array)
        return text;
    const CVMArray& array = *value.ArrayPointer();
    const int64_t shown = std::min(array.GetElementCount(), kElementsShown);
    for (int64_t i = 0; i < shown; ++i)
        text.append(i == 0 ? " " : ", ").append(ValueText(array.Element(i)));
    if (array.GetElementCount() > shown)
        text.append(", ").append(kMore);
    return text;
}

std::optional<std::string> DescribeName(const CVirtualMachine& machine, int frame,
                                        std::string_view name) {
    const std::vector<CCallFrame> chain = machine.GetCallChain();
    if (chain.empty() || name.empty())
        return std::nullopt;
    const size_t chosen =
        frame < 0 || size_t(frame) >= chain.size() ? chain.size() - 1 : size_t(frame);
    const CCallFrame& at = chain[chosen];
    const CDebugInfo& info = machine.GetDebugInfo();
    // The frame's routine sees its own names first, then the program's, as the window lists them.
    const auto look = [&](int32_t routine, int32_t pc, int32_t frameBase) -> const CValue* {
        const CValue* found = nullptr;
        for (const CDebugName& candidate : info.names) {
            if (candidate.routine != routine || candidate.name != name || !candidate.VisibleAt(pc))
                continue;
            const int32_t place = candidate.place.Number();
            if (candidate.IsParameter()) {
                const int64_t cell = int64_t{frameBase} + place;
                if (cell >= 0 && cell < machine.GetStack().GetCount())
                    found = &machine.GetStack().At(static_cast<int32_t>(cell));
            } else if (place >= 0 && place < CVirtualMachine::kCells) {
                found = &machine.GetMemory().At(place);
            }
        }
        return found;
    };
    const CValue* value = at.routine >= 0 ? look(at.routine, at.pc, at.frame) : nullptr;
    if (value == nullptr)
        value = look(-1, std::min(chain.front().pc, machine.GetCodeCount() - 1), 0);
    if (value == nullptr)
        return std::nullopt;
    return std::string(name) + " = " + ValueWithElements(*value);
}
