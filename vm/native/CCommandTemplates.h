// The own code of every command: a short sequence of machine instructions for its common case
// (integers, cells in range, no array to release), or, for everything else, a call of the
// interpreter for that one command. A template's checks go to the command's slow path, where the
// interpreter executes it.
#pragma once

#include <cstdint>

#include "CCheckFailure.h"
#include "CNativeStubs.h"
#include "CX64Emitter.h"
#include "vm/CSystemFunction.h"
#include "vm/CVMCommand.h"

namespace native {

class CCommandTemplates final : private CCheckFailure {
public:
    CCommandTemplates(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code, int32_t count)
        : e(e), stubs(stubs), code(code), count(count) {}

    // Command i's own code.
    void Emit(int32_t i);

private:
    // The command's template for its operand, as the table's template column says; false when
    // there is none for it (then the interpreter executes it).
    bool Template(const CVMCommand& c);
    // One method per opcode whose template is its own (Own in Opcodes.def), named after it: emits
    // the command's template for its operand and says so, or emits nothing and leaves the command
    // to the interpreter.
#define KAVRO_OWN_Own(name) bool name(const CValue& operand);
#define KAVRO_OWN_NumericBinary(name)
#define KAVRO_OWN_IntegerBinary(name)
#define KAVRO_OWN_IntegerUnary(name)
#define KAVRO_OWN_None(name)
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt, kind, leaves, templ, meaning)    \
    KAVRO_OWN_##templ(name)
#include "vm/Opcodes.def"
#undef KAVRO_OPCODE
#undef KAVRO_OWN_Own
#undef KAVRO_OWN_NumericBinary
#undef KAVRO_OWN_IntegerBinary
#undef KAVRO_OWN_IntegerUnary
#undef KAVRO_OWN_None

    // Pieces of the templates.
    void PushConstant(const CValue& value);
    void LoadCell(int32_t m);
    void LoadParameter(int32_t index);
    void StoreCell(int32_t m);
    void StoreParameter(int32_t index);
    void Drop();
    void CallFunction(int32_t target);
    void CallOfNumber(const CSystemFunction& f);
    void ToReal();
    void Remainder(RealsFunction ofReals);
    bool IntegerBinary(Opcode op);
    bool NumericBinary(Opcode op);
    bool IntegerUnary(Opcode op);
    // The operation on the integers (the right one at `right`) or the reals of the width at the
    // top, the result in the left one's cell.
    void IntegerOperation(Opcode op, Mem right);
    void IntegerOperation(Opcode op); // unary
    void RealOperation(SseWidth w, Opcode op);
    // rax = the element the indices below the count select in the array at the top.
    void FindElement(Opcode indexing);
    // rdx = the cell of an indexing's first index, below its count.
    void FirstIndex(Opcode indexing);
    // rcx = the array at the top, whose cell gives up its reference.
    void TakeArray();
    // The array in rcx loses a reference; the last one goes by a release.
    void ReleaseArray();

    // The checks.
    bool InCode(const CValue& operand, ValueType tag) const; // a command's label of that tag
    void If(::Cond c) override;
    void EnsureDepth(int32_t values); // at least `values` on the stack
    void EnsureRoom();                // a push fits (a free cell never holds an array)
    void IsInteger(Mem cell);

    CX64Emitter& e;
    CNativeStubs& stubs;
    const CVMCommand* code;
    const int32_t count;
    int32_t command = 0; // the one being emitted
    // Where a zero divisor goes: the command's division by zero.
    CFailureTo zero{[this](::Cond c) { stubs.ToDivisionByZero(e.Jcc(c), command); }};
};

} // namespace native
