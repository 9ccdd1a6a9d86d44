// A document that owns a machine and its program's breakpoints: the program editor reads the
// paused line and the breakpoints from it, and toggles a breakpoint from its margin.
#pragma once

#include <cstdint>

class CBreakpoints;
class CVirtualMachine;

class CMachineOwner {
public:
    virtual ~CMachineOwner() = default;
    virtual const CVirtualMachine& GetMachine() const = 0;
    virtual const CBreakpoints& GetBreakpoints() const = 0;
    // Sets or clears the breakpoint on a 0-based line.
    virtual void ToggleBreakpoint(int32_t line) = 0;
};
