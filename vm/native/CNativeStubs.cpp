#include "CNativeStubs.h"

#include <iterator>

#include "NativeCells.h"
#include "vm/CVirtualMachine.h"

namespace native {

namespace {

constexpr Reg kKept[] = {Reg::rbx, Reg::rbp, Reg::r12, Reg::r13, Reg::r14, Reg::r15};
constexpr int32_t kRunning = static_cast<int32_t>(VMState::Running);
// What a release must keep: the caller-saved registers, and the SSE registers of a run's values
// and of a loop's cells.
constexpr Reg kCallerSaved[] = {Reg::rax, Reg::rcx, Reg::rdx, Reg::rsi, Reg::rdi,
                                Reg::r8,  Reg::r9,  Reg::r10, Reg::r11};
constexpr Xmm kRealValues[] = {Xmm::xmm0,  Xmm::xmm1,  Xmm::xmm2,  Xmm::xmm3, Xmm::xmm4,
                               Xmm::xmm5,  Xmm::xmm6,  Xmm::xmm7,  Xmm::xmm8, Xmm::xmm9,
                               Xmm::xmm10, Xmm::xmm11, Xmm::xmm12, Xmm::xmm13};

} // namespace

CNativeStubs::CNativeStubs(CX64Emitter& e, int32_t count, int32_t stateAt, int32_t readersAt,
                           const void* const* addresses)
    : e(e), count(count), stateAt(stateAt), readersAt(readersAt) {
    EmitEntry();
    EmitExits();
    EmitRelease();
    EmitTransfers(addresses);
}

void CNativeStubs::EmitEntry() {
    Mark(CCodeMark::Kind::Entry);
    for (Reg r : kKept)
        e.Push(r);
    e.Sub(Reg::rsp, 8); // the stack 16-byte aligned for the calls
    e.Mov(kContext, Reg::rdi);
    e.Mov(kTop, At(kContext, kTopAt));
    e.Mov(kStack, At(kContext, kStackAt));
    e.Mov(kMemory, At(kContext, kMemoryAt));
    e.Mov32(kFrame, At(kContext, kFrameAt));
    RestoreLimit();
    e.Jmp(Reg::rsi);
}

void CNativeStubs::EmitExits() {
    Mark(CCodeMark::Kind::Exit);
    exit = e.Size();
    e.Mov(At(kContext, kTopAt), kTop);
    e.Mov32(At(kContext, kFrameAt), kFrame);
    e.Add(Reg::rsp, 8);
    for (auto r = std::rbegin(kKept); r != std::rend(kKept); ++r)
        e.Pop(*r);
    e.Ret();

    leave = e.Size();
    e.MovImm32(Reg::rax, CNativeCode::kLeave);
    e.JmpTo(exit);
    outside = e.Size();
    e.MovImm32(Reg::rax, CNativeCode::kOutside);
    e.JmpTo(exit);
}

// Called with the stack 8 below a multiple of 16: nine pushes and the SSE area align it again.
void CNativeStubs::EmitRelease() {
    Mark(CCodeMark::Kind::Release);
    release = e.Size();
    for (Reg r : kCallerSaved)
        e.Push(r);
    constexpr int32_t kArea = 8 * static_cast<int32_t>(std::size(kRealValues));
    e.Sub(Reg::rsp, kArea);
    for (size_t i = 0; i < std::size(kRealValues); ++i)
        e.Movs(SseWidth::Double, At(Reg::rsp, static_cast<int32_t>(8 * i)), kRealValues[i]);
    e.Mov(Reg::rdi, Reg::r11);
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeReleaseArray));
    e.Call(Reg::rax);
    for (size_t i = 0; i < std::size(kRealValues); ++i)
        e.Movs(SseWidth::Double, kRealValues[i], At(Reg::rsp, static_cast<int32_t>(8 * i)));
    e.Add(Reg::rsp, kArea);
    for (auto r = std::rbegin(kCallerSaved); r != std::rend(kCallerSaved); ++r)
        e.Pop(*r);
    e.Ret();
}

void CNativeStubs::ReleaseKeeping(Reg array) {
    const Mem references = ArrayField(array, &CVMArray::ReferenceCountOffset);
    e.Cmp64(references, 1);
    const size_t shared = e.Jcc(Cond::ne);
    if (array != Reg::r11)
        e.Mov(Reg::r11, array);
    e.CallTo(release);
    const size_t done = e.Jmp();
    e.Patch(shared, e.Size());
    e.Dec64(references);
    e.Patch(done, e.Size());
}

void CNativeStubs::EmitTransfers(const void* const* addresses) {
    Mark(CCodeMark::Kind::Transfer);
    transfer = e.Size();
    e.Mov32(Reg::rax, At(kContext, kPcAt));
    OutsideUnlessCommand();
    e.Cmp32(At(kContext, stateAt), kRunning);
    e.JccTo(Cond::ne, leave);
    e.Cmp32(At(kContext, readersAt), 0);
    e.JccTo(Cond::ne, leave);
    ToCommandInEax(addresses);
    // A return: to its label without the look at the state. A call or a return cannot repeat by
    // itself (the stack would run out); every loop passes a jump, which looks.
    Mark(CCodeMark::Kind::ReturnTo);
    returnTo = e.Size();
    OutsideUnlessCommand();
    ToCommandInEax(addresses);
}

void CNativeStubs::OutsideUnlessCommand() {
    e.Cmp32(Reg::rax, count);
    e.JccTo(Cond::ae, outside);
}

void CNativeStubs::ToCommandInEax(const void* const* addresses) {
    e.MovImm64(Reg::rcx, reinterpret_cast<uint64_t>(addresses));
    e.Jmp(At(Reg::rcx, Reg::rax, 8));
}

void CNativeStubs::Interpret(int32_t command, Executor how) {
    if (how == nullptr)
        how = &CVirtualMachine::NativeExecute;
    e.Mov(At(kContext, kTopAt), kTop);
    e.Mov32(At(kContext, kFrameAt), kFrame);
    e.Mov(Reg::rdi, kContext);
    e.MovImm32(Reg::rsi, static_cast<uint32_t>(command));
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(how));
    e.Call(Reg::rax);
    e.Mov(kTop, At(kContext, kTopAt));
    e.Mov32(kFrame, At(kContext, kFrameAt));
    e.Test32(Reg::rax, Reg::rax);
    ToCommand(e.Jcc(Cond::e), command + 1); // kContinue
    e.Cmp32(Reg::rax, CNativeCode::kTransfer);
    e.JccTo(Cond::e, transfer);
    e.JmpTo(exit);
}

void CNativeStubs::RestoreLimit() {
    e.Lea(kLimit, Cell(kStack, CVirtualMachine::kCells - 1));
}

void CNativeStubs::Poll(std::vector<size_t>& away) {
    e.Cmp32(At(kContext, stateAt), kRunning);
    away.push_back(e.Jcc(Cond::ne));
    e.Cmp32(At(kContext, readersAt), 0);
    away.push_back(e.Jcc(Cond::ne));
}

size_t CNativeStubs::PollBack(std::vector<size_t>& away) {
    e.Cmp32(At(kContext, stateAt), kRunning);
    away.push_back(e.Jcc(Cond::ne));
    e.Cmp32(At(kContext, readersAt), 0);
    const size_t back = e.Jcc(Cond::e);
    away.push_back(e.Jmp());
    return back;
}

// Only a jump back can repeat: a jump forward goes straight on.
void CNativeStubs::JumpTo(int32_t command, int32_t target) {
    if (target > command) {
        ToCommand(e.Jmp(), target);
        return;
    }
    std::vector<size_t> away;
    Poll(away);
    for (size_t at : away)
        leaves.push_back({at, command, target});
    ToCommand(e.Jmp(), target);
}

void CNativeStubs::EmitFellOff() {
    Mark(CCodeMark::Kind::FellOff);
    e.Mov32Imm(At(kContext, kExecutingAt), count - 1);
    e.Mov32Imm(At(kContext, kPcAt), count);
    e.JmpTo(outside);
}

void CNativeStubs::EmitOutOfLine() {
    EmitInterpreted(toSlowPath, &CVirtualMachine::NativeExecute, CCodeMark::Kind::SlowPath);
    EmitInterpreted(toDivision, &CVirtualMachine::NativeDivisionByZero,
                    CCodeMark::Kind::DivisionByZero);
    EmitLeaves();
    EmitReleases();
}

void CNativeStubs::EmitInterpreted(const std::vector<CJump>& jumps, Executor how,
                                   CCodeMark::Kind kind) {
    std::vector<size_t> stub(static_cast<size_t>(count), 0);
    for (const CJump& j : jumps) {
        size_t& at = stub[static_cast<size_t>(j.command)];
        if (at == 0) {
            Mark(kind, j.command);
            at = e.Size();
            Interpret(j.command, how);
        }
        e.Patch(j.at, at);
    }
}

void CNativeStubs::EmitLeaves() {
    for (const CLeave& l : leaves) {
        Mark(CCodeMark::Kind::Leave, l.command);
        e.Patch(l.at, e.Size());
        e.Mov32Imm(At(kContext, kPcAt), l.target);
        e.Mov32Imm(At(kContext, kExecutingAt), l.command);
        e.JmpTo(leave);
    }
}

void CNativeStubs::EmitReleases() {
    for (const CJump& j : toRelease) {
        Mark(CCodeMark::Kind::ReleaseAfter, j.command);
        e.Patch(j.at, e.Size());
        e.Mov(Reg::rdi, Reg::rcx);
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeReleaseArray));
        e.Call(Reg::rax);
        ToCommand(e.Jmp(), j.command + 1);
    }
}

void CNativeStubs::Resolve(const std::vector<size_t>& entries) {
    for (const CJump& j : toCommand)
        e.Patch(j.at, entries[static_cast<size_t>(j.command)]);
}

} // namespace native
