// The machine's opcodes and what every engine asks of one, all derived from the table in
// Opcodes.def: a new opcode is one row there, its semantics (Interpreter.h) and its templates.
#pragma once

#include <cstdint>
#include <iterator>

enum class Opcode : int32_t {
#define KAVRO_OPCODE(name, ...) name,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};

// What sort of operation an opcode is (the table's kind column).
enum class OpcodeKind : int32_t {
    Stack,      // a value pushed or copied
    Variable,   // a variable's or parameter's value read or written
    Control,    // where the program goes on: the jumps and the end
    Frame,      // a routine's call, its check of the arguments and its return
    Situation,  // raising and handling situations
    Array,      // indexing
    Arithmetic, // the binary operations on numbers
    Comparison, // the binary operations giving 1 or 0 by a relation
    Logic,      // the binary operations giving 1 or 0 by truth values
    Unary,      // one value in, one out
};

// Whether control leaves a command (the table's leaves column).
enum class Leaves : int32_t {
    Never,     // on to the next command
    Returning, // away, and back to the next one when the routine returns
    Maybe,     // away or on, as a value decides
    Always,    // away, or the program ends
};

// How a command changes the stack (the table's columns): how deep below the top it reads, how
// many values it pops and pushes, -1 where the operand decides. A command with a count (at
// depth `countAt` below the top; -1 for none) reads and pops as many values more as it says.
struct CStackEffect {
    int32_t reads, pops, pushes, countAt;
};

inline constexpr CStackEffect kStackEffects[] = {
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt, ...)                             \
    {reads, pops, pushes, countAt},
#include "Opcodes.def"
#undef KAVRO_OPCODE
};

inline constexpr int32_t kOpcodeCount = static_cast<int32_t>(std::size(kStackEffects));

namespace opcode_table {
inline constexpr OpcodeKind kKinds[] = {
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt, kind, ...) OpcodeKind::kind,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};
inline constexpr Leaves kLeaves[] = {
#define KAVRO_OPCODE(name, listing, reads, pops, pushes, countAt, kind, leaves, ...) Leaves::leaves,
#include "Opcodes.def"
#undef KAVRO_OPCODE
};
} // namespace opcode_table

// Whether a command's opcode number is one of the table's: a loaded command may hold any.
constexpr bool IsKnownOpcode(int32_t opcode) {
    return opcode >= 0 && opcode < kOpcodeCount;
}
constexpr bool IsKnownOpcode(Opcode opcode) {
    return IsKnownOpcode(static_cast<int32_t>(opcode));
}

// `opcode` must be one of the table's.
constexpr const CStackEffect& StackEffect(Opcode opcode) {
    return kStackEffects[static_cast<int32_t>(opcode)];
}

// The kind of an opcode; none of the kinds asked about below for one outside the table.
constexpr bool IsOfKind(Opcode opcode, OpcodeKind kind) {
    return IsKnownOpcode(opcode) && opcode_table::kKinds[static_cast<int32_t>(opcode)] == kind;
}
// Add, Sub, Mul, Div.
constexpr bool IsArithmetic(Opcode opcode) {
    return IsOfKind(opcode, OpcodeKind::Arithmetic);
}
// Le, Ge, Less, Greater, Equal, Ne.
constexpr bool IsComparison(Opcode opcode) {
    return IsOfKind(opcode, OpcodeKind::Comparison);
}
// The binary operations whose result is a truth value, 1 or 0: the comparisons, And and Or.
constexpr bool GivesTruth(Opcode opcode) {
    return IsComparison(opcode) || IsOfKind(opcode, OpcodeKind::Logic);
}
// The binary operations the native code does on two reals: the arithmetic and the comparisons.
constexpr bool IsRealBinary(Opcode opcode) {
    return IsArithmetic(opcode) || IsComparison(opcode);
}
// The binary operations the native code does on two integers: those and And and Or.
constexpr bool IsIntegerBinary(Opcode opcode) {
    return IsRealBinary(opcode) || IsOfKind(opcode, OpcodeKind::Logic);
}

// Whether control may go elsewhere than on to the next command (a call comes back to it): a
// jump, a conditional jump, a return, a throw, the end. Such a command ends a straight run.
constexpr bool MayLeave(Opcode opcode) {
    if (!IsKnownOpcode(opcode))
        return false; // the interpreter refuses it where it stands
    const Leaves leaves = opcode_table::kLeaves[static_cast<int32_t>(opcode)];
    return leaves == Leaves::Maybe || leaves == Leaves::Always;
}
// Whether control may come to the next command from this one, directly or when a call returns.
constexpr bool FallsThrough(Opcode opcode) {
    return !IsKnownOpcode(opcode) ||
           opcode_table::kLeaves[static_cast<int32_t>(opcode)] != Leaves::Always;
}

// The listing name of an opcode number, "UNKNOWN" outside the table.
const char* OpcodeName(int32_t opcode) noexcept;
