#pragma once

#include "Assert.h"
#include "CVMMemory.h"

// The value stack: operands, call frames and situation handlers. Holds at most size - 1 values.
// A popped value moves out of its cell, so that a free cell never holds an array: a push then
// never has to release one, which the run loop's native code relies on.
class CVMStack : public CVMMemory {
public:
    explicit CVMStack(int32_t size) : CVMMemory(size) {}
    ~CVMStack() override = default;

    void Push(const CValue& value) {
        if (count == size - 1)
            ThrowRunTime(msg::kStackExhausted);
        KAVRO_ASSERT(cells[count].GetType() != ValueType::Array); // a free cell holds none
        cells[count] = value;
        ++count;
    }
    CValue Pop() {
        if (count == 0)
            ThrowRunTime(msg::kStackEmpty);
        --count;
        return std::move(cells[count]);
    }
    // The cell `depth` below the top; below the bottom is a memory bounds violation.
    CValue& Peek(int32_t depth) { return At(static_cast<int32_t>(int64_t{count} - depth - 1)); }
    const CValue& Peek(int32_t depth) const { return const_cast<CVMStack*>(this)->Peek(depth); }
    // The cell `index` above the frame base, inside the occupied part of the stack.
    CValue& FrameAt(int32_t index) {
        const int64_t cell = int64_t{frame} + index;
        if (cell < 0 || cell >= count)
            ThrowRunTime(msg::kOutsideStack);
        return cells[cell];
    }

    int32_t GetFrame() const noexcept { return frame; }
    void SetFrame(int32_t base) noexcept { frame = base; }
    int32_t GetCount() const noexcept { return count; }

    // The memory reset, then empty with frame base 0.
    void Reset() {
        CVMMemory::Reset();
        count = 0;
        frame = 0;
    }

private:
    friend class CRegisters;
    int32_t count = 0;
    int32_t frame = 0;
};
