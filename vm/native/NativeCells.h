// The cells of the machine's stack and memory as the native code sees them, and the moves of
// values between cells that both tiers of the native code emit.
#pragma once

#include <cstdint>

#include "CX64Emitter.h"
#include "vm/CVMArray.h"
#include "vm/CValue.h"

namespace native {

constexpr int32_t kCell = 16; // bytes of a CValue: its tag at 0, its payload at 8
constexpr int32_t kPayload = 8;
constexpr int32_t kInteger = static_cast<int32_t>(ValueType::Integer);
constexpr int32_t kReal64 = static_cast<int32_t>(ValueType::Real64);
constexpr int32_t kReal32 = static_cast<int32_t>(ValueType::Real32);
constexpr int32_t kArray = static_cast<int32_t>(ValueType::Array);
constexpr int32_t kLabel = static_cast<int32_t>(ValueType::Label);
constexpr int32_t kEmpty32 = static_cast<int32_t>(ValueType::Empty32);

inline Mem Cell(Reg base, int32_t cell) {
    return At(base, cell * kCell);
}
inline Mem Payload(Reg base, int32_t cell) {
    return At(base, cell * kCell + kPayload);
}
inline Mem PayloadOf(Mem cell) {
    cell.disp += kPayload;
    return cell;
}
// A field of an array, by its offset.
inline Mem ArrayField(Reg array, size_t (*offset)() noexcept) {
    return At(array, static_cast<int32_t>(offset()));
}

// The tag of a real of the width.
inline int32_t RealTag(SseWidth w) {
    return w == SseWidth::Double ? kReal64 : kReal32;
}

// Whether a constant goes into a cell as it is: an array would gain a reference.
inline bool ConstantPushable(const CValue& v) {
    return v.GetType() != ValueType::Array;
}

// Cells move as two 8-byte halves, and tags are written with their padding as whole words: a
// later load then always finds its bytes in one earlier store, which the processor forwards.
inline void SetTag(CX64Emitter& e, Mem cell, int32_t tag) {
    e.Mov64Imm(cell, tag);
}
// A constant (no array) into a cell: its tag, then its bits, through rax when they do not fit a
// sign-extended immediate.
void StoreConstant(CX64Emitter& e, Mem cell, const CValue& value);
// The value at `from` moves to `to` through a and b (a not the base of `from`), its references
// with it.
void Move(CX64Emitter& e, Mem to, Mem from, Reg a, Reg b);
// A copy of the value at `from` is about to be made: an array gains a reference (through
// `counter`).
void Retain(CX64Emitter& e, Mem from, Reg counter);
// A copy of the value at `from` into `to` through a and b, an array with a reference more.
void Copy(CX64Emitter& e, Mem to, Mem from, Reg a, Reg b);

} // namespace native
