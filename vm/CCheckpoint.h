// The machine's state at one moment of a run, kept apart from it: the memory, the stack, pc and
// the command last executed, every array they reach (the program's own and the code's constants),
// where the run stood in its journal, and the values the lines showed. A step back puts a
// checkpoint back and replays from there; nothing in it refers to the machine's arrays, which may
// go meanwhile, so it is made again array by array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "CRunJournal.h"
#include "CVMCommand.h"
#include "CValue.h"
#include "CValueRecord.h"

class CVMArray;
class CVMArrayHeap;

// Values as a checkpoint keeps them: an array in their place is a link to a kept array.
struct CKeptValues {
    std::vector<CValue> values;                     // an array's place holds the empty value
    std::vector<std::pair<int64_t, int32_t>> links; // (place, kept array)
    size_t Bytes() const {
        return values.size() * sizeof(CValue) + links.size() * sizeof(links[0]);
    }
};

struct CKeptArray {
    CVMArray* constant = nullptr; // a constant of the code, put back in place; else made anew
    std::vector<int32_t> sizes;
    CKeptValues elements;
};

class CCheckpoint {
public:
    // The state at `position` (commands executed in the run) from the machine's cells and the
    // code's constant arrays; none when it would take more than `limit` bytes.
    static std::optional<CCheckpoint> Take(std::span<const CValue> memory,
                                           std::span<const CValue> stack,
                                           std::span<const CVMCommand> code, size_t limit);
    // Puts the cells back: `memory` and `stack` (the machine's, all their cells) and the code's
    // constants take the kept values, the program's arrays made anew in `heap`. What the cells
    // held before goes first. Raises ERunTime when the arrays no longer fit.
    void PutBack(std::span<CValue> memory, std::span<CValue> stack,
                 std::span<const CVMCommand> code, CVMArrayHeap& heap) const;

    size_t Bytes() const noexcept { return bytes + record.Bytes(); }

    // The machine's registers and the rest of its state, which it keeps and puts back itself.
    uint64_t position = 0;
    int32_t pc = 0;
    int32_t frame = 0;
    int32_t count = 0;
    bool landingUnchecked = false;
    CVMCommand current;
    CRunJournal::CCursor cursor;
    CValueRecord::CSaved record;

private:
    CKeptValues memoryCells;
    CKeptValues stackCells;
    std::vector<CKeptArray> arrays; // the code's constants first, in the order of the code
    size_t bytes = 0;
};
