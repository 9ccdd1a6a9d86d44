// The machine's bounded stores: the memory of global variables and the value stack.
#pragma once

#include <cstdint>
#include <memory>

#include "CValue.h"

class CVMMemory {
public:
    explicit CVMMemory(int32_t size);
    virtual ~CVMMemory();

    CVMMemory(const CVMMemory&) = delete;
    CVMMemory& operator=(const CVMMemory&) = delete;

    CValue& At(int32_t index) {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(size))
            ThrowRunTime(msg::kMemoryBounds);
        return cells[index];
    }
    const CValue& At(int32_t index) const { return const_cast<CVMMemory*>(this)->At(index); }

    // Every cell back to Empty32.
    void Reset();
    int32_t GetSize() const noexcept { return size; }

protected:
    friend class CRegisters; // the interpreter works on the cells directly
    int32_t size;
    std::unique_ptr<CValue[]> cells;
};
