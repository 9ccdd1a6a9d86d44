// A guess, made once per program, of the memory cells that hold reals: those into which some
// store puts a value that is real as far as the commands before it show (a real constant, an
// arithmetic with a real operand, a cell guessed real, a system function's real). The runs read
// such a cell as a real, checked; a wrong guess costs a bail, never a wrong result.
#pragma once

#include <cstdint>
#include <vector>

#include "CVMCommand.h"

namespace native {

class CRealCells {
public:
    // `realResult` tells whether a call of a system function pushes a real.
    CRealCells(const CVMCommand* code, int32_t count, bool (*realResult)(const CValue& function));

    bool Real(int32_t m) const { return InRange(m) && real[static_cast<size_t>(m)]; }

private:
    enum class Kind { Unknown, Integer, Real };

    static bool InRange(int32_t m);
    // One pass over the code; whether it found another real cell.
    bool Pass(const CVMCommand* code, int32_t count, const std::vector<bool>& target,
              bool (*realResult)(const CValue&));

    std::vector<bool> real;
};

} // namespace native
