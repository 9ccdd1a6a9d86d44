// What the values beside the program's text show, without Qt: for each line that executed, the
// last value its assignment stored ("s = 15", "м[3] = 7"), its condition's answer ("да", "нет")
// or the value its function returned ("куб = 27"), and how many times that command ran. Taken
// from the machine's value record under the view lock, at a pause or after a run, and kept as
// text, so painting never touches the machine. And the value of a name under the pointer, as the
// variables window would show it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class CValue;
class CVirtualMachine;
struct CValueEvent;

struct CLineValue {
    std::string text;   // Windows-1251
    uint64_t count = 0; // the times the command ran; shown when more than once
    bool operator==(const CLineValue&) const = default;
};

class CLineValues {
public:
    // Under the view lock, while the machine does not run.
    void Capture(const CVirtualMachine& machine);
    void Clear() { lines.clear(); }
    bool IsEmpty() const { return lines.empty(); }
    // The value of a 1-based line, or null.
    const CLineValue* At(int32_t line) const {
        const auto found = lines.find(line);
        return found != lines.end() ? &found->second : nullptr;
    }
    const std::map<int32_t, CLineValue>& Lines() const { return lines; }

private:
    std::map<int32_t, CLineValue> lines;
};

// A value as the variables window shows it: its display text, an array by its sizes.
std::string ValueText(const CValue& value);
// The same, and an array's first elements after its sizes: "[5] 1, 4, 9, …".
std::string ValueWithElements(const CValue& value);

// Under the view lock, at a pause: "name = value" of the variable or parameter `name`
// (Windows-1251) as frame `frame` of the call chain sees it (-1: the innermost), or none when no
// such name is visible there.
std::optional<std::string> DescribeName(const CVirtualMachine& machine, int frame,
                                        std::string_view name);
