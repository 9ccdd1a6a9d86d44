// Hand-assembled programs built from pieces: a variable's value, an element, an assignment, a
// counted loop. The pieces push and pop as the compiler's code does.
#pragma once

#include <vector>

#include "support/Assembly.h"

namespace assembly {

using Code = std::vector<CVMCommand>;

inline Code operator+(Code a, const Code& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Code Int(int32_t n) {
    return {C(Opcode::Push, I(n))};
}
inline Code Var(int32_t cell) {
    return {C(Opcode::Load, Ref(cell))};
}
inline Code Assign(int32_t cell, const Code& value) {
    return value + Code{C(Opcode::Store, Ref(cell))};
}
inline Code NewArray(int32_t size) {
    return Int(size) + Int(1) + Code{C(Opcode::Call, Sys(&SysNewArray))};
}
// array[index], of the array in a variable.
inline Code Element(int32_t array, const Code& index) {
    return index + Int(1) + Var(array) + Code{C(Opcode::LoadArr)};
}
inline Code SetElement(int32_t array, const Code& index, const Code& value) {
    return index + Int(1) + value + Var(array) + Code{C(Opcode::StoreArr)};
}
inline Code Binary(const Code& left, Opcode op, const Code& right) {
    return left + right + Code{C(op)};
}

// Builds a program in order; loops need the place where their body begins.
class CProgram {
public:
    CProgram& operator<<(const Code& piece) {
        code = code + piece;
        return *this;
    }
    // for counter := 0 while counter < rounds: the body, then the counter's increment.
    template <typename Body>
    CProgram& Loop(int32_t counter, int32_t rounds, Body&& body) {
        *this << Assign(counter, Int(0));
        const int32_t start = Here();
        body(*this);
        *this << Assign(counter, Binary(Var(counter), Opcode::Add, Int(1)))
              << Binary(Var(counter), Opcode::Less, Int(rounds))
              << Code{C(Opcode::Cond, Lab(start))};
        return *this;
    }
    Code End() const { return code + Code{C(Opcode::End)}; }
    // The index of the next command.
    int32_t Here() const { return static_cast<int32_t>(code.size()); }

private:
    Code code;
};

} // namespace assembly
