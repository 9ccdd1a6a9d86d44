#include "NativeCells.h"

namespace native {

void StoreConstant(CX64Emitter& e, Mem cell, const CValue& value) {
    SetTag(e, cell, static_cast<int32_t>(value.GetType()));
    const uint64_t bits = value.Bits();
    if (static_cast<int64_t>(static_cast<int32_t>(bits)) == static_cast<int64_t>(bits)) {
        e.Mov64Imm(PayloadOf(cell), static_cast<int32_t>(bits));
    } else {
        e.MovImm64(Reg::rax, bits);
        e.Mov(PayloadOf(cell), Reg::rax);
    }
}

void Move(CX64Emitter& e, Mem to, Mem from, Reg a, Reg b) {
    e.Mov(a, from);
    e.Mov(b, PayloadOf(from));
    e.Mov(to, a);
    e.Mov(PayloadOf(to), b);
}

void Retain(CX64Emitter& e, Mem from, Reg counter) {
    e.Cmp32(from, kArray);
    const size_t notArray = e.Jcc(Cond::ne);
    e.Mov(counter, PayloadOf(from));
    e.Inc64(ArrayField(counter, &CVMArray::ReferenceCountOffset));
    e.Patch(notArray, e.Size());
}

void Copy(CX64Emitter& e, Mem to, Mem from, Reg a, Reg b) {
    Retain(e, from, a);
    Move(e, to, from, a, b);
}

} // namespace native
