// A document that owns a machine and its program's breakpoints: the program editor reads the
// paused line and the breakpoints from it, and toggles a breakpoint from its margin; and what the
// debugger shows on the text: the values beside the lines, the error the background compile
// found, the value of a name under the pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CBreakpoints;
class CLineValues;
class CVirtualMachine;

// The first compile error the background compile found in the text as it stands.
struct CLiveError {
    int32_t line = 0;    // 0-based, as the editor counts
    int32_t column = 0;  // 0-based
    int32_t length = 1;  // the characters it marks
    std::string message; // Windows-1251
    bool operator==(const CLiveError&) const = default;
};

class CMachineOwner {
public:
    virtual ~CMachineOwner() = default;
    virtual const CVirtualMachine& GetMachine() const = 0;
    virtual const CBreakpoints& GetBreakpoints() const = 0;
    // Sets or clears the breakpoint on a 0-based line.
    virtual void ToggleBreakpoint(int32_t line) = 0;
    // The values to show beside the lines, or null when none are shown.
    virtual const CLineValues* GetLineValues() const { return nullptr; }
    // The error to mark in the text, if any.
    virtual std::optional<CLiveError> GetLiveError() const { return std::nullopt; }
    // While paused: "name = value" of a variable or parameter as the chosen frame sees it.
    virtual std::optional<std::string> DescribeName(std::string_view name) const {
        (void)name;
        return std::nullopt;
    }
};
