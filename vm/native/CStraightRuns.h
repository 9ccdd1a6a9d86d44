// The straight runs of a program: sequences of two or more commands that the native code runs
// with their values in registers. A run is entered only at its first command: no jump lands
// inside it, and a jump, a conditional jump or a return ends it. An indexing belongs to a run when
// the run itself pushed its count as a constant.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/CVMCommand.h"

namespace native {

// How a command of a run changes the stack: the values it reads below the top, pops and pushes.
struct CEffect {
    int32_t reads = 0, pops = 0, pushes = 0;
    bool anyValue = false; // takes what it reads as it is (a return), not as integers
};

// How deep below its entry top a run reads, and the highest cell above it that it pushes into.
struct CRunShape {
    int32_t lowest = 0;
    int32_t highest = -1;
};

// Whether the command is a call of the remainder, which a run holds as an operation on integers.
bool IsRemainder(const CVMCommand& c);
// The commands that control may reach other than from the one before: a label's or a routine's,
// and the one after a call; one more for the end.
std::vector<bool> JumpTargets(const CVMCommand* code, int32_t count);

class CStraightRuns {
public:
    CStraightRuns(const CVMCommand* code, int32_t count);

    bool Starts(int32_t i) const { return end[static_cast<size_t>(i)] > i; }
    // The index after the run that command `first` starts.
    int32_t End(int32_t first) const { return end[static_cast<size_t>(first)]; }
    const CEffect& Effect(int32_t i) const { return effect[static_cast<size_t>(i)]; }
    CRunShape Shape(int32_t first) const;
    // Whether the value command `i` pushes is read by a later command of its run, which ends
    // before `end` (otherwise the value is still on the stack when the run ends).
    bool ReadInRun(int32_t i, int32_t end) const { return Reader(i, end) >= 0; }
    // The command of the run that reads it so, or -1; `above` is how many of the values that
    // command reads lie above it (0 for the top).
    int32_t Reader(int32_t i, int32_t end, int32_t* above = nullptr) const;

private:
    // The run from `first` as far as it goes; returns the index after it.
    int32_t Extend(const CVMCommand* code, int32_t count, const std::vector<bool>& target,
                   int32_t first);

    std::vector<int32_t> end;    // after the run a command starts; its own index for the others
    std::vector<CEffect> effect; // of the commands in runs
};

} // namespace native
