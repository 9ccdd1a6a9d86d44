// A document that owns a machine: the program editor reads the paused line from it.
#pragma once

class CVirtualMachine;

class CMachineOwner {
public:
    virtual ~CMachineOwner() = default;
    virtual const CVirtualMachine& GetMachine() const = 0;
};
