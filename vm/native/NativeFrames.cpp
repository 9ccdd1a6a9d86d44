#include "NativeFrames.h"

#include "CNativeStubs.h"
#include "NativeCells.h"
#include "vm/CFrameRecord.h"

namespace native {

namespace {

constexpr int32_t kMostReturned = 64;

// rax = the address of frame cell `index`, which must not lie below the stack.
void FrameCell(CX64Emitter& e, int32_t index, CCheckFailure& fail) {
    e.Movsxd(Reg::rax, kFrame);
    e.Add(Reg::rax, index);
    e.Shl(Reg::rax, 4);
    e.Add(Reg::rax, kStack);
    e.Cmp(Reg::rax, kStack);
    fail.If(Cond::b);
}

} // namespace

void ParameterCell(CX64Emitter& e, int32_t index, Reg bound, CCheckFailure& fail) {
    FrameCell(e, index, fail);
    e.Cmp(Reg::rax, bound);
    fail.If(Cond::ae);
}

void ParameterCell(CX64Emitter& e, int32_t index, Mem bound, CCheckFailure& fail) {
    FrameCell(e, index, fail);
    e.Lea(Reg::rdx, bound);
    e.Cmp(Reg::rax, Reg::rdx);
    fail.If(Cond::ae);
}

int32_t ReturnCount(const CVMCommand& c) {
    const bool fits = c.opcode == Opcode::Ret && c.operand.GetType() == ValueType::Integer &&
                      c.operand.Number() >= 0 && c.operand.Number() <= kMostReturned;
    return fits ? c.operand.Number() : -1;
}

void ReturnChecks(CX64Emitter& e, int32_t top, int32_t n, CCheckFailure& fail) {
    const int32_t label = top + CFrameRecord::AtReturn(CFrameRecord::kReturnLabel);
    const int32_t frame = top + CFrameRecord::AtReturn(CFrameRecord::kCallerFrame);
    const int32_t count = top + CFrameRecord::AtReturn(CFrameRecord::kCount);
    e.Cmp32(Cell(kTop, label), kLabel);
    fail.If(Cond::ne);
    e.Cmp32(Cell(kTop, frame), kInteger);
    fail.If(Cond::ne);
    e.Cmp32(Cell(kTop, count), kInteger);
    fail.If(Cond::ne);
    e.Cmp32(Payload(kTop, count), n);
    fail.If(Cond::ne);
}

void ReleaseArguments(CX64Emitter& e, CNativeStubs& stubs, int32_t top, int32_t n) {
    for (int32_t a = 0; a < n; ++a) {
        const Mem argument = Cell(kTop, top + CFrameRecord::ArgumentAtReturn(a));
        e.Cmp32(argument, kArray);
        const size_t none = e.Jcc(Cond::ne);
        e.Mov(Reg::r11, PayloadOf(argument));
        SetTag(e, argument, kEmpty32);
        stubs.ReleaseKeeping(Reg::r11);
        e.Patch(none, e.Size());
    }
}

void ReturnJump(CX64Emitter& e, int32_t top, int32_t n, int32_t command, size_t returnTo) {
    SetTag(e, Cell(kTop, top + CFrameRecord::kResultAtReturn), kEmpty32);
    e.Mov32(Reg::rax, Payload(kTop, top + CFrameRecord::AtReturn(CFrameRecord::kReturnLabel)));
    e.Mov32(kFrame, Payload(kTop, top + CFrameRecord::AtReturn(CFrameRecord::kCallerFrame)));
    e.Lea(kTop, Cell(kTop, top + CFrameRecord::FirstArgumentAtReturn(n) + 1)); // above the result
    e.Mov32(At(kContext, kPcAt), Reg::rax);
    e.Mov32Imm(At(kContext, kExecutingAt), command);
    e.JmpTo(returnTo);
}

} // namespace native
