// The code of an innermost loop compiled as one region (CLoopRegions): the memory cells the loop
// uses, guessed of one kind, live in registers of their own from its entry to wherever control
// leaves it, and their tags and the room on the stack are looked at once, at the entry, instead
// of in every pass. Its blocks are straight runs (CRunEmitter) whose jumps within the loop go
// straight to their blocks, a jump to a jump going where the last one goes; only the jump back
// looks at the machine's state. Every way out (a jump out, a look that finds the state changed,
// a bail) writes the registers back into their cells first, so what the code does afterwards
// finds the machine as the commands one by one would have left it.
//
// The code of a loop, in order:
//   entries   one per command control may come in at: the room and the cells' tags checked (to
//             the command's own code, a run or its template, when they fail), the cells loaded
//             into their registers, then to the command's block.
//   blocks    the loop's commands.
//   ways out  the cells written back, then to the command outside, or to the leave of a jump
//             back when the state changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "CLoopRegions.h"
#include "CRunEmitter.h"

namespace native {

class CLoopEmitter final : private CLoopBlocks {
public:
    CLoopEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                 const CStraightRuns& runs, const CCellKinds& kinds, const CLoopRegion& region,
                 std::vector<CRunEmitter::CBail>& bails);

    // The loop's code; `entries` holds where each command's code is, and the loop's entries
    // take the place of the code there, which serves when an entry's checks fail.
    void Emit(std::vector<size_t>& entries);

private:
    // The cells' registers: the stored cells first, those used most first, then the arrays, then
    // the cells only read; the integers and the arrays in rbp (which the loop does not need for
    // the room on the stack) and in pool registers that leave the blocks two of their own (three
    // once the arrays and the cells only read have theirs), the reals in xmm8-xmm13.
    void ChooseCells();
    void Entry(int32_t command, size_t fallback);
    // A target within the loop, or out of it, after the unconditional jumps it lands on.
    int32_t Threaded(int32_t target) const;

    // CLoopBlocks
    const std::vector<CLoopCell>& Cells() const override { return cells; }
    const std::vector<CLoopArray>& Arrays() const override { return arrays; }
    void Branch(int32_t from, int32_t target, std::optional<Cond> c) override;
    void FallThrough(int32_t from) override;

    struct CWayOut {
        std::vector<size_t> at; // the jumps that take it
        int32_t from, target;
    };
    void EmitWaysOut();

    CX64Emitter& e;
    CNativeStubs& stubs;
    const CVMCommand* code;
    const CStraightRuns& runs;
    const CCellKinds& kinds;
    const CLoopRegion& region;
    std::vector<CRunEmitter::CBail>& bails;
    std::vector<CLoopCell> cells;
    std::vector<CLoopArray> arrays;
    std::map<int32_t, size_t> blockAt; // the code of each block
    std::vector<std::pair<size_t, int32_t>> toBlock;
    std::vector<CWayOut> waysOut;
};

// Emits every loop region of the program after the runs.
void EmitLoops(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
               const CStraightRuns& runs, const CCellKinds& kinds,
               const std::vector<CLoopRegion>& regions, std::vector<CRunEmitter::CBail>& bails,
               std::vector<size_t>& entries);

} // namespace native
