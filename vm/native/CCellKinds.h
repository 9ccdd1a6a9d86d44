// A guess, made once per program, of the kinds of value each memory cell holds, and the elements
// of the arrays it holds: what the stores put there as far as the commands before each store show
// (a constant, an arithmetic of known operands, a cell or an element of one known kind, a system
// function's real). The runs read a cell guessed real as a real and one guessed both ways with its
// tag looked at as the code runs; a wrong guess costs a bail, never a wrong result.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/CVMCommand.h"

namespace native {

class CCellKinds {
public:
    enum class Guess { Unknown, Integer, Real };

    // `realResult` tells whether a call of a system function pushes a real.
    CCellKinds(const CVMCommand* code, int32_t count, bool (*realResult)(const CValue& function));

    // Stores of reals into the cell and of nothing else known: of integers, of both.
    bool Real(int32_t m) const { return Kinds(cells, m) == kReal; }
    bool Integer(int32_t m) const { return Kinds(cells, m) == kInteger; }
    bool Mixed(int32_t m) const { return Kinds(cells, m) == (kReal | kInteger); }
    // The same of the elements of the arrays the cell holds (through it or a copy of it).
    bool ElementsReal(int32_t m) const { return Kinds(elements, m) == kReal; }
    bool ElementsInteger(int32_t m) const { return Kinds(elements, m) == kInteger; }

private:
    enum class Kind { Unknown, Integer, Real };
    static constexpr uint8_t kInteger = 1, kReal = 2;
    // A value on the stack: its kind, the variable it was loaded from, the count it is.
    struct CEntry {
        Kind kind = Kind::Unknown;
        int32_t cell = -1;
        int32_t count = -1;
    };

    static uint8_t Kinds(const std::vector<uint8_t>& of, int32_t m);
    static Kind KindOf(uint8_t kinds);
    static uint8_t Bit(Kind k);
    static bool InRange(int32_t m);
    // One pass over the code; whether it found a kind more of a cell or its elements.
    bool Pass(const CVMCommand* code, int32_t count, const std::vector<bool>& target,
              bool (*realResult)(const CValue&));
    bool Add(std::vector<uint8_t>& of, int32_t m, uint8_t kinds);

    std::vector<uint8_t> cells, elements; // per cell: kInteger, kReal, both or none
};

} // namespace native
