#include "CNativeStubs.h"

#include <iterator>

#include "CVirtualMachine.h"
#include "NativeCells.h"

namespace native {

namespace {

constexpr Reg kKept[] = {Reg::rbx, Reg::rbp, Reg::r12, Reg::r13, Reg::r14, Reg::r15};
constexpr int32_t kRunning = static_cast<int32_t>(VMState::Running);

} // namespace

CNativeStubs::CNativeStubs(CX64Emitter& e, int32_t count, int32_t stateAt, int32_t readersAt,
                           const void* const* addresses)
    : e(e), count(count), stateAt(stateAt), readersAt(readersAt) {
    EmitEntry();
    EmitExits();
    EmitTransfers(addresses);
}

void CNativeStubs::EmitEntry() {
    for (Reg r : kKept)
        e.Push(r);
    // The return address and six pushes take 56 bytes; 8 more make 64.
    e.Sub(Reg::rsp, 8); // the stack 16-byte aligned for the calls
    e.Mov(kContext, Reg::rdi);
    e.Mov(kTop, At(kContext, kTopAt));
    e.Mov(kStack, At(kContext, kStackAt));
    e.Mov(kMemory, At(kContext, kMemoryAt));
    e.Mov32(kFrame, At(kContext, kFrameAt));
    e.Lea(kLimit, Cell(kStack, CVirtualMachine::kCells - 1));
    // A jump, not a call: the return address of the C++ caller stays in place for the `ret` of the
    // exit.
    e.Jmp(Reg::rsi);
}

void CNativeStubs::EmitExits() {
    // Reached with the exit code in eax, which nothing here changes, so it becomes the result of
    // the entry call.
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

void CNativeStubs::EmitTransfers(const void* const* addresses) {
    transfer = e.Size();
    // The label is already in the context's pc, so leaving from here needs no further store.
    e.Mov32(Reg::rax, At(kContext, kPcAt));
    OutsideUnlessCommand();
    e.Cmp32(At(kContext, stateAt), kRunning);
    e.JccTo(Cond::ne, leave);
    e.Cmp32(At(kContext, readersAt), 0);
    e.JccTo(Cond::ne, leave);
    ToCommandInEax(addresses);
    // A return: to its label without the look at the state. A call or a return cannot repeat by
    // itself (the stack would run out); every loop passes a jump, which looks.
    returnTo = e.Size();
    OutsideUnlessCommand();
    ToCommandInEax(addresses);
}

void CNativeStubs::OutsideUnlessCommand() {
    // The comparison is unsigned, so one check also catches negative labels: -1 reads as
    // 4294967295, above any count.
    e.Cmp32(Reg::rax, count);
    e.JccTo(Cond::ae, outside);
}

void CNativeStubs::ToCommandInEax(const void* const* addresses) {
    // The code holds the table's address, not its entries, so these can be filled in after
    // mapping, but the table must not move while the code is in use.
    e.MovImm64(Reg::rcx, reinterpret_cast<uint64_t>(addresses));
    e.Jmp(At(Reg::rcx, Reg::rax, 8));
}

void CNativeStubs::Interpret(int32_t command) {
    e.Mov(At(kContext, kTopAt), kTop);
    e.Mov32(At(kContext, kFrameAt), kFrame);
    e.Mov(Reg::rdi, kContext);
    e.MovImm32(Reg::rsi, static_cast<uint32_t>(command));
    e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeExecute));
    e.Call(Reg::rax);
    e.Mov(kTop, At(kContext, kTopAt));
    e.Mov32(kFrame, At(kContext, kFrameAt));
    e.Test32(Reg::rax, Reg::rax);
    ToCommand(e.Jcc(Cond::e), command + 1); // kContinue
    e.Cmp32(Reg::rax, CNativeCode::kTransfer);
    e.JccTo(Cond::e, transfer);
    e.JmpTo(exit);
}

void CNativeStubs::JumpTo(int32_t command, int32_t target) {
    e.Cmp32(At(kContext, stateAt), kRunning);
    // Both checks record the same command and target; EmitLeaves stores them in the context, so
    // the jump itself stays short.
    leaves.push_back({e.Jcc(Cond::ne), command, target});
    e.Cmp32(At(kContext, readersAt), 0);
    leaves.push_back({e.Jcc(Cond::ne), command, target});
    ToCommand(e.Jmp(), target);
}

void CNativeStubs::EmitFellOff() {
    e.Mov32Imm(At(kContext, kExecutingAt), count - 1);
    e.Mov32Imm(At(kContext, kPcAt), count);
    e.JmpTo(outside);
}

void CNativeStubs::EmitOutOfLine() {
    EmitSlowPaths();
    EmitLeaves();
    EmitReleases();
}

void CNativeStubs::EmitSlowPaths() {
    std::vector<size_t> slowPath(static_cast<size_t>(count), 0);
    for (const CJump& j : toSlowPath) {
        size_t& at = slowPath[static_cast<size_t>(j.command)];
        if (at == 0) {
            at = e.Size();
            Interpret(j.command);
        }
        e.Patch(j.at, at);
    }
}

void CNativeStubs::EmitLeaves() {
    for (const CLeave& l : leaves) {
        e.Patch(l.at, e.Size());
        e.Mov32Imm(At(kContext, kPcAt), l.target);
        e.Mov32Imm(At(kContext, kExecutingAt), l.command);
        e.JmpTo(leave);
    }
}

void CNativeStubs::EmitReleases() {
    for (const CJump& j : toRelease) {
        e.Patch(j.at, e.Size());
        // The array comes in rcx. Unlike the release stub, this call saves no registers, so the
        // command must have finished its work before jumping here.
        e.Mov(Reg::rdi, Reg::rcx);
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeReleaseArray));
        e.Call(Reg::rax);
        ToCommand(e.Jmp(), j.command + 1);
    }
}

void CNativeStubs::Resolve(const std::vector<size_t>& entries) {
    // A jump's command may equal `count`, so `entries` needs count + 1 elements.
    for (const CJump& j : toCommand)
        e.Patch(j.at, entries[static_cast<size_t>(j.command)]);
}

} // namespace native
