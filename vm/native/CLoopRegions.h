// The innermost loops of a program, each compiled as one region (CLoopEmitter): the commands from
// the loop's head to its jump back, with no other jump back among them, cut into the blocks that
// straight runs are made of (CStraightRuns), every block beginning and ending with the stack as
// the loop found it. A loop whose commands a run cannot all hold (a call of a routine, a
// situation, an indexing whose count the run does not push) is no region: its commands keep their
// runs and their own code.
#pragma once

#include <cstdint>
#include <vector>

#include "CCellKinds.h"
#include "CStraightRuns.h"
#include "vm/CVMCommand.h"

namespace native {

struct CLoopRegion {
    int32_t first = 0; // the loop's head, where its jump back lands
    int32_t last = 0;  // the last jump back (a Jump, or a Cond), perhaps through other jumps
    // Where each block begins, ascending; a block ends where the next begins, the last after
    // `last`.
    std::vector<int32_t> blocks;
    // The commands where control may come in from outside: the jump targets among them.
    std::vector<int32_t> entries;
    // The highest stack cell above the entry's top that a block pushes into (-1 for none).
    int32_t highest = -1;
    // The memory cells the loop stores into and reads, each guessed of one kind (CCellKinds):
    // their tag is looked at once, at the entry, and the stores keep it.
    std::vector<int32_t> stored, read;
    // The arrays of cells the loop indexes and never stores into, each with the one count of
    // indices the loop gives it: their tags and dimension counts are looked at once, at the entry.
    struct CArrayUse {
        int32_t cell, count;
    };
    std::vector<CArrayUse> arrays;

    bool Holds(int32_t i) const { return first <= i && i <= last; }
    int32_t BlockEnd(size_t k) const { return k + 1 < blocks.size() ? blocks[k + 1] : last + 1; }
};

class CLoopRegions {
public:
    CLoopRegions(const CVMCommand* code, int32_t count, const CStraightRuns& runs,
                 const CCellKinds& kinds);

    const std::vector<CLoopRegion>& All() const { return regions; }
    // Where control goes from command `target` on: past the unconditional jumps it lands on.
    static int32_t Threaded(const CVMCommand* code, int32_t count, int32_t target);
    // Where the jump or conditional jump at i goes back to, to itself or before, past the jumps
    // it lands on: the head of the loop it closes; -1 for any other command.
    static int32_t BackTo(const CVMCommand* code, int32_t count, int32_t i);

private:
    // The region of the loop from `first` whose last jump back is `last`, if the loop is
    // innermost and every block of it a run's; false otherwise.
    bool Find(const CVMCommand* code, int32_t count, const CStraightRuns& runs,
              const CCellKinds& kinds, const std::vector<bool>& target, int32_t first, int32_t last,
              CLoopRegion& region) const;

    std::vector<CLoopRegion> regions;
};

} // namespace native
