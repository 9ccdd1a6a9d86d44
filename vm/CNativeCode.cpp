#include "CNativeCode.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "CVMArray.h"
#include "CVMCommand.h"
#include "CVirtualMachine.h"
#include "CX64Emitter.h"

namespace {

constexpr int32_t kCell = 16; // bytes of a CValue: its tag at 0, its payload at 8
constexpr int32_t kPayload = 8;
constexpr int32_t kInteger = static_cast<int32_t>(ValueType::Integer);
constexpr int32_t kArray = static_cast<int32_t>(ValueType::Array);
constexpr int32_t kLabel = static_cast<int32_t>(ValueType::Label);
constexpr int32_t kEmpty32 = static_cast<int32_t>(ValueType::Empty32);
constexpr int32_t kRunning = static_cast<int32_t>(VMState::Running);

// The registers of the native code; all kept by the functions it calls.
constexpr Reg kContext = Reg::rbx;
constexpr Reg kTop = Reg::r12;
constexpr Reg kStack = Reg::r13;
constexpr Reg kMemory = Reg::r14;
constexpr Reg kFrame = Reg::r15; // 32 bits, the upper half always zero
constexpr Reg kLimit = Reg::rbp; // the top at which the stack holds its most values

constexpr int32_t kTopAt = offsetof(CNativeContext, top);
constexpr int32_t kStackAt = offsetof(CNativeContext, stack);
constexpr int32_t kMemoryAt = offsetof(CNativeContext, memory);
constexpr int32_t kFrameAt = offsetof(CNativeContext, frame);
constexpr int32_t kPcAt = offsetof(CNativeContext, pc);
constexpr int32_t kExecutingAt = offsetof(CNativeContext, executing);

Mem Cell(Reg base, int32_t cell) {
    return At(base, cell * kCell);
}
Mem Payload(Reg base, int32_t cell) {
    return At(base, cell * kCell + kPayload);
}

bool ConstantPushable(const CValue& v) {
    return v.GetType() != ValueType::Array;
}

} // namespace

bool CNativeCode::Available() {
#if defined(__x86_64__) && defined(__linux__)
    return true;
#else
    return false;
#endif
}

CNativeCode::~CNativeCode() {
    Release();
}

void CNativeCode::Release() {
    if (memory != nullptr)
        munmap(memory, length);
    memory = nullptr;
    entry = nullptr;
}

CNativeCode::Exit CNativeCode::Run(CNativeContext& context, int32_t pc) const {
    return static_cast<Exit>(entry(&context, addresses[static_cast<size_t>(pc)]));
}

bool CNativeCode::Compile(const CVMCommand* code, int32_t count, CVirtualMachine& machine,
                          CNativeContext& context, ptrdiff_t stateOffset, ptrdiff_t readersOffset) {
    Release();
    if (!Available())
        return false;
    (void)machine;
    const auto stateAt = static_cast<int32_t>(stateOffset);
    const auto readersAt = static_cast<int32_t>(readersOffset);
    addresses.assign(static_cast<size_t>(count), nullptr);

    CX64Emitter e;
    // entry(context, target): take the registers from the context and go to the target.
    for (Reg r : {Reg::rbx, Reg::rbp, Reg::r12, Reg::r13, Reg::r14, Reg::r15})
        e.Push(r);
    e.Sub(Reg::rsp, 8); // the stack 16-byte aligned for the calls below
    e.Mov(kContext, Reg::rdi);
    e.Mov(kTop, At(kContext, kTopAt));
    e.Mov(kStack, At(kContext, kStackAt));
    e.Mov(kMemory, At(kContext, kMemoryAt));
    e.Mov32(kFrame, At(kContext, kFrameAt));
    e.Lea(kLimit, Cell(kStack, CVirtualMachine::kCells - 1));
    e.Jmp(Reg::rsi);

    // exit (eax = why): the registers back into the context.
    const size_t exit = e.Size();
    e.Mov(At(kContext, kTopAt), kTop);
    e.Mov32(At(kContext, kFrameAt), kFrame);
    e.Add(Reg::rsp, 8);
    for (Reg r : {Reg::r15, Reg::r14, Reg::r13, Reg::r12, Reg::rbp, Reg::rbx})
        e.Pop(r);
    e.Ret();

    const size_t leave = e.Size(); // pc and executing are set
    e.MovImm32(Reg::rax, kLeave);
    e.JmpTo(exit);
    const size_t outside = e.Size();
    e.MovImm32(Reg::rax, kOutside);
    e.JmpTo(exit);

    // transfer: to context.pc, looked at first; the machine's state is looked at here.
    const size_t transfer = e.Size();
    e.Mov32(Reg::rax, At(kContext, kPcAt));
    e.Cmp32(Reg::rax, count);
    e.JccTo(Cond::ae, outside);
    e.Cmp32(At(kContext, stateAt), kRunning);
    e.JccTo(Cond::ne, leave);
    e.Cmp32(At(kContext, readersAt), 0);
    e.JccTo(Cond::ne, leave);
    e.MovImm64(Reg::rcx, reinterpret_cast<uint64_t>(addresses.data()));
    e.Jmp(At(Reg::rcx, Reg::rax, 8));

    struct CFixup {
        size_t at;
        int32_t command;
    };
    std::vector<CFixup> toCommand, toSlow;
    struct CLeave {
        size_t at;
        int32_t command, target;
    };
    std::vector<CLeave> leaves;
    std::vector<CFixup> releases; // a release of the last reference to an array: back to the next

    const auto generic = [&](int32_t i) {
        e.Mov(At(kContext, kTopAt), kTop);
        e.Mov32(At(kContext, kFrameAt), kFrame);
        e.Mov(Reg::rdi, kContext);
        e.MovImm32(Reg::rsi, static_cast<uint32_t>(i));
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeExecute));
        e.Call(Reg::rax);
        e.Mov(kTop, At(kContext, kTopAt));
        e.Mov32(kFrame, At(kContext, kFrameAt));
        e.Test32(Reg::rax, Reg::rax);
        toCommand.push_back({e.Jcc(Cond::e), i + 1});
        e.Cmp32(Reg::rax, kTransfer);
        e.JccTo(Cond::e, transfer);
        e.JmpTo(exit);
    };
    const auto slow = [&](Cond c, int32_t i) { toSlow.push_back({e.Jcc(c), i}); };
    // Cells move as two 8-byte halves, and tags are written with their padding as whole words:
    // a later load then always finds its bytes in one earlier store, which the processor forwards.
    const auto copyCell = [&](Mem to, Mem from, Reg a, Reg b) {
        e.Mov(a, from);
        e.Mov(b, Mem{from.base, from.disp + kPayload, from.indexed, from.index, from.scale});
        e.Mov(to, a);
        e.Mov(Mem{to.base, to.disp + kPayload, to.indexed, to.index, to.scale}, b);
    };
    const auto setTag = [&](Mem cell, int32_t tag) { e.Mov64Imm(cell, tag); };
    // A copy of the value at `from` is about to be made: an array gains a reference (uses rcx).
    const auto retain = [&](Mem from) {
        e.Cmp32(from, kArray);
        const size_t notArray = e.Jcc(Cond::ne);
        e.Mov(Reg::rcx, Mem{from.base, from.disp + kPayload, from.indexed, from.index, from.scale});
        e.Inc64(At(Reg::rcx, static_cast<int32_t>(CVMArray::ReferenceCountOffset())));
        e.Patch(notArray, e.Size());
    };
    // A jump to a command inside the code, where the state is looked at first.
    const auto jumpTo = [&](int32_t i, int32_t target) {
        e.Cmp32(At(kContext, stateAt), kRunning);
        leaves.push_back({e.Jcc(Cond::ne), i, target});
        e.Cmp32(At(kContext, readersAt), 0);
        leaves.push_back({e.Jcc(Cond::ne), i, target});
        toCommand.push_back({e.Jmp(), target});
    };
    const auto stackHolds = [&](int32_t i, int32_t values) { // at least `values` on the stack
        e.Lea(Reg::rax, Cell(kStack, values));
        e.Cmp(kTop, Reg::rax);
        slow(Cond::b, i);
    };
    const auto pushRoom = [&](int32_t i) { // a push fits, and its cell holds no array
        e.Cmp(kTop, kLimit);
        slow(Cond::e, i);
        e.Cmp32(Cell(kTop, 0), kArray);
        slow(Cond::e, i);
    };
    const auto isInteger = [&](int32_t i, Mem cell) {
        e.Cmp32(cell, kInteger);
        slow(Cond::ne, i);
    };
    // rax = the cell frame + index, which must lie below `end` (a register).
    const auto parameterCell = [&](int32_t i, int32_t index, Reg end) {
        e.Movsxd(Reg::rax, kFrame);
        e.Add(Reg::rax, index);
        e.Shl(Reg::rax, 4);
        e.Add(Reg::rax, kStack);
        e.Cmp(Reg::rax, kStack);
        slow(Cond::b, i);
        e.Cmp(Reg::rax, end);
        slow(Cond::ae, i);
    };
    // The array whose reference the stack held at cell -1 loses it (rcx = the array).
    const auto releaseArray = [&](int32_t i) {
        e.Cmp64(At(Reg::rcx, static_cast<int32_t>(CVMArray::ReferenceCountOffset())), 1);
        releases.push_back({e.Jcc(Cond::e), i});
        e.Dec64(At(Reg::rcx, static_cast<int32_t>(CVMArray::ReferenceCountOffset())));
    };
    // rax = the element that the indices below the count select, for the array at the top; the
    // count lies `above` cells below the top's array. One index into one dimension is found
    // here, the rest by NativeElement; anything amiss goes the slow way.
    const auto findElement = [&](int32_t i, int32_t above) {
        const int32_t countCell = -1 - above;
        e.Mov(Reg::rcx, Payload(kTop, -1));
        e.Cmp32(At(Reg::rcx, static_cast<int32_t>(CVMArray::DimCountOffset())), 1);
        const size_t general = e.Jcc(Cond::ne);
        stackHolds(i, above + 2);
        isInteger(i, Cell(kTop, countCell));
        e.Cmp32(Payload(kTop, countCell), 1);
        slow(Cond::ne, i);
        isInteger(i, Cell(kTop, countCell - 1));
        e.Mov32(Reg::rax, Payload(kTop, countCell - 1));
        e.Mov(Reg::rdx, At(Reg::rcx, static_cast<int32_t>(CVMArray::DimsOffset())));
        e.Cmp32(Reg::rax, At(Reg::rdx, 0));
        slow(Cond::ae, i); // a negative index too
        e.Shl(Reg::rax, 4);
        e.Add(Reg::rax, At(Reg::rcx, static_cast<int32_t>(CVMArray::ElementsOffset())));
        const size_t found = e.Jmp();
        e.Patch(general, e.Size());
        e.Mov(Reg::rdi, Reg::rcx);
        e.Lea(Reg::rsi, Cell(kTop, countCell));
        e.Mov(Reg::rdx, kStack);
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeElement));
        e.Call(Reg::rax);
        e.Test(Reg::rax, Reg::rax);
        slow(Cond::e, i);
        e.Patch(found, e.Size());
    };

    std::vector<size_t> starts(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        starts[static_cast<size_t>(i)] = e.Size();
        const CVMCommand& c = code[i];
        const CValue& operand = c.operand;
        const ValueType tag = operand.GetType();
        const bool label =
            tag == ValueType::Label && operand.Number() >= 0 && operand.Number() < count;
        const bool cell = tag == ValueType::Reference && operand.Number() >= 0 &&
                          operand.Number() < CVirtualMachine::kCells;
        switch (c.opcode) {
        case Opcode::End:
            e.Mov32Imm(At(kContext, kExecutingAt), i);
            e.MovImm32(Reg::rax, kEnd);
            e.JmpTo(exit);
            continue;
        case Opcode::Push:
        case Opcode::Load:
            if (c.opcode == Opcode::Load && cell) {
                pushRoom(i);
                retain(Cell(kMemory, operand.Number()));
                copyCell(Cell(kTop, 0), Cell(kMemory, operand.Number()), Reg::rax, Reg::rdx);
                e.Add(kTop, kCell);
                continue;
            }
            if (c.opcode == Opcode::Load && tag == ValueType::Parameter) {
                parameterCell(i, operand.Number(), kTop);
                pushRoom(i);
                e.Mov(Reg::rsi, Reg::rax);
                retain(Cell(Reg::rsi, 0));
                copyCell(Cell(kTop, 0), Cell(Reg::rsi, 0), Reg::rax, Reg::rdx);
                e.Add(kTop, kCell);
                continue;
            }
            if ((c.opcode == Opcode::Push || tag != ValueType::Reference) &&
                ConstantPushable(operand)) {
                pushRoom(i);
                setTag(Cell(kTop, 0), static_cast<int32_t>(tag));
                const uint64_t bits = operand.Bits();
                if (static_cast<int64_t>(static_cast<int32_t>(bits)) ==
                    static_cast<int64_t>(bits)) {
                    e.Mov64Imm(Payload(kTop, 0), static_cast<int32_t>(bits));
                } else {
                    e.MovImm64(Reg::rax, bits);
                    e.Mov(Payload(kTop, 0), Reg::rax);
                }
                e.Add(kTop, kCell);
                continue;
            }
            break;
        case Opcode::Store:
            if (cell) {
                e.Cmp(kTop, kStack);
                slow(Cond::e, i);
                e.Cmp32(Cell(kMemory, operand.Number()), kArray);
                slow(Cond::e, i);
                e.Sub(kTop, kCell);
                copyCell(Cell(kMemory, operand.Number()), Cell(kTop, 0), Reg::rax, Reg::rdx);
                setTag(Cell(kTop, 0), kEmpty32); // moved out
                continue;
            }
            if (tag == ValueType::Parameter) {
                e.Cmp(kTop, kStack);
                slow(Cond::e, i);
                e.Lea(Reg::rcx, Cell(kTop, -1));
                parameterCell(i, operand.Number(), Reg::rcx); // against the lowered count
                e.Cmp32(Cell(Reg::rax, 0), kArray);
                slow(Cond::e, i);
                e.Mov(kTop, Reg::rcx);
                copyCell(Cell(Reg::rax, 0), Cell(kTop, 0), Reg::rdx, Reg::rsi);
                setTag(Cell(kTop, 0), kEmpty32);
                continue;
            }
            if (tag != ValueType::Reference) { // the value is dropped; its cell keeps it
                e.Cmp(kTop, kStack);
                slow(Cond::e, i);
                e.Sub(kTop, kCell);
                continue;
            }
            break;
        case Opcode::Add:
        case Opcode::Sub:
        case Opcode::Mul:
        case Opcode::Less:
        case Opcode::Greater:
        case Opcode::Le:
        case Opcode::Ge:
        case Opcode::Equal:
        case Opcode::Ne:
            stackHolds(i, 2);
            isInteger(i, Cell(kTop, -1));
            isInteger(i, Cell(kTop, -2));
            // Results go back as whole words: an integer's upper half stays zero.
            if (c.opcode == Opcode::Add || c.opcode == Opcode::Sub) {
                e.Mov32(Reg::rax, Payload(kTop, -2));
                e.Mov32(Reg::rcx, Payload(kTop, -1));
                if (c.opcode == Opcode::Add)
                    e.Add32(Reg::rax, Reg::rcx);
                else
                    e.Sub32(Reg::rax, Reg::rcx);
                e.Mov(Payload(kTop, -2), Reg::rax);
            } else if (c.opcode == Opcode::Mul) {
                e.Mov32(Reg::rax, Payload(kTop, -2));
                e.Imul32(Reg::rax, Payload(kTop, -1));
                e.Mov(Payload(kTop, -2), Reg::rax);
            } else {
                const Cond holds = c.opcode == Opcode::Less      ? Cond::l
                                   : c.opcode == Opcode::Greater ? Cond::g
                                   : c.opcode == Opcode::Le      ? Cond::le
                                   : c.opcode == Opcode::Ge      ? Cond::ge
                                   : c.opcode == Opcode::Equal   ? Cond::e
                                                                 : Cond::ne;
                e.Mov32(Reg::rax, Payload(kTop, -2));
                e.Cmp32(Reg::rax, Payload(kTop, -1));
                e.Setcc(holds, Reg::rax);
                e.Movzx8(Reg::rax, Reg::rax);
                e.Mov(Payload(kTop, -2), Reg::rax);
            }
            e.Sub(kTop, kCell);
            continue;
        case Opcode::Div: // a zero divisor (a situation) and the one overflowing quotient: slow
            stackHolds(i, 2);
            isInteger(i, Cell(kTop, -1));
            isInteger(i, Cell(kTop, -2));
            e.Mov32(Reg::rcx, Payload(kTop, -1));
            e.Test32(Reg::rcx, Reg::rcx);
            slow(Cond::e, i);
            e.Cmp32(Reg::rcx, -1);
            slow(Cond::e, i);
            e.Mov32(Reg::rax, Payload(kTop, -2));
            e.Cdq();
            e.Idiv32(Reg::rcx);
            e.Mov(Payload(kTop, -2), Reg::rax);
            e.Sub(kTop, kCell);
            continue;
        case Opcode::And:
        case Opcode::Or:
            stackHolds(i, 2);
            isInteger(i, Cell(kTop, -1));
            isInteger(i, Cell(kTop, -2));
            e.Mov32(Reg::rax, Payload(kTop, -2));
            e.Test32(Reg::rax, Reg::rax);
            e.Setcc(Cond::ne, Reg::rax);
            e.Mov32(Reg::rcx, Payload(kTop, -1));
            e.Test32(Reg::rcx, Reg::rcx);
            e.Setcc(Cond::ne, Reg::rcx);
            if (c.opcode == Opcode::And)
                e.And32(Reg::rax, Reg::rcx);
            else
                e.Or32(Reg::rax, Reg::rcx);
            e.Movzx8(Reg::rax, Reg::rax);
            e.Mov(Payload(kTop, -2), Reg::rax);
            e.Sub(kTop, kCell);
            continue;
        case Opcode::Not:
        case Opcode::Neg:
            e.Cmp(kTop, kStack);
            slow(Cond::e, i);
            isInteger(i, Cell(kTop, -1));
            e.Mov32(Reg::rax, Payload(kTop, -1));
            if (c.opcode == Opcode::Not) {
                e.Test32(Reg::rax, Reg::rax);
                e.Setcc(Cond::e, Reg::rax);
                e.Movzx8(Reg::rax, Reg::rax);
            } else {
                e.Neg32(Reg::rax);
            }
            e.Mov(Payload(kTop, -1), Reg::rax);
            continue;
        case Opcode::Double:
            e.Cmp(kTop, kStack);
            slow(Cond::e, i);
            pushRoom(i);
            retain(Cell(kTop, -1));
            copyCell(Cell(kTop, 0), Cell(kTop, -1), Reg::rax, Reg::rdx);
            e.Add(kTop, kCell);
            continue;
        case Opcode::Jump:
            if (label) {
                jumpTo(i, operand.Number());
                continue;
            }
            break;
        case Opcode::Cond:
            if (label) {
                e.Cmp(kTop, kStack);
                slow(Cond::e, i);
                isInteger(i, Cell(kTop, -1));
                e.Sub(kTop, kCell);
                e.Mov32(Reg::rax, Payload(kTop, 0));
                e.Test32(Reg::rax, Reg::rax);
                toCommand.push_back({e.Jcc(Cond::e), i + 1});
                jumpTo(i, operand.Number());
                continue;
            }
            break;
        case Opcode::Call:
            if (tag == ValueType::Function && operand.Number() >= 0 && operand.Number() < count) {
                e.Lea(Reg::rax, Cell(kTop, 1)); // both pushes fit
                e.Cmp(Reg::rax, kLimit);
                slow(Cond::ae, i);
                e.Cmp32(Cell(kTop, 0), kArray);
                slow(Cond::e, i);
                e.Cmp32(Cell(kTop, 1), kArray);
                slow(Cond::e, i);
                e.Cmp(kTop, kStack); // the argument count below them
                slow(Cond::e, i);
                isInteger(i, Cell(kTop, -1));
                setTag(Cell(kTop, 0), kInteger);
                e.Mov(Payload(kTop, 0), kFrame);
                setTag(Cell(kTop, 1), kLabel);
                e.Mov64Imm(Payload(kTop, 1), i + 1);
                // frame = count after the pushes - n - 3, wrapping like the machine's integers
                e.Mov(Reg::rcx, kTop);
                e.Sub(Reg::rcx, kStack);
                e.Sar(Reg::rcx, 4);
                e.Mov32(Reg::rax, Payload(kTop, -1));
                e.Sub32(Reg::rcx, Reg::rax);
                e.Sub(Reg::rcx, 1);
                e.Mov32(kFrame, Reg::rcx);
                e.Add(kTop, 2 * kCell);
                jumpTo(i, operand.Number());
                continue;
            }
            break;
        case Opcode::Assert:
            if (tag == ValueType::Integer) {
                stackHolds(i, 3);
                isInteger(i, Cell(kTop, -3));
                e.Cmp32(Payload(kTop, -3), operand.Number());
                slow(Cond::ne, i);
                continue;
            }
            break;
        case Opcode::Ret:
            stackHolds(i, 4);
            e.Cmp32(Cell(kTop, -2), kLabel);
            slow(Cond::ne, i);
            isInteger(i, Cell(kTop, -3));
            isInteger(i, Cell(kTop, -4));
            e.Movsxd(Reg::rcx, Payload(kTop, -4));
            e.Cmp(Reg::rcx, 0);
            slow(Cond::l, i);
            e.Shl(Reg::rcx, 4);
            e.Lea(Reg::rdx, Cell(kTop, -4));
            e.Sub(Reg::rdx, Reg::rcx); // where the result goes
            e.Cmp(Reg::rdx, kStack);
            slow(Cond::b, i);
            e.Cmp32(Cell(Reg::rdx, 0), kArray);
            slow(Cond::e, i);
            e.Mov32(Reg::rax, Payload(kTop, -2));
            e.Mov32(kFrame, Payload(kTop, -3));
            copyCell(Cell(Reg::rdx, 0), Cell(kTop, -1), Reg::rsi, Reg::rdi);
            setTag(Cell(kTop, -1), kEmpty32);
            e.Lea(kTop, Cell(Reg::rdx, 1));
            e.Mov32(At(kContext, kPcAt), Reg::rax);
            e.Mov32Imm(At(kContext, kExecutingAt), i);
            e.JmpTo(transfer);
            continue;
        case Opcode::LoadArr:
            e.Cmp(kTop, kStack);
            slow(Cond::e, i);
            e.Cmp32(Cell(kTop, -1), kArray);
            slow(Cond::ne, i);
            findElement(i, 1);
            retain(Cell(Reg::rax, 0)); // an array held by the element gains the stack's copy
            e.Movsxd(Reg::rcx, Payload(kTop, -2));
            e.Shl(Reg::rcx, 4);
            e.Lea(Reg::rdx, Cell(kTop, -2));
            e.Sub(Reg::rdx, Reg::rcx); // the first index's cell, where the element goes
            copyCell(Cell(Reg::rdx, 0), Cell(Reg::rax, 0), Reg::rsi, Reg::rdi);
            e.Mov(Reg::rcx, Payload(kTop, -1));
            setTag(Cell(kTop, -1), kEmpty32);
            e.Lea(kTop, Cell(Reg::rdx, 1));
            releaseArray(i);
            continue;
        case Opcode::StoreArr:
            stackHolds(i, 3);
            e.Cmp32(Cell(kTop, -1), kArray);
            slow(Cond::ne, i);
            findElement(i, 2);
            e.Cmp32(Cell(Reg::rax, 0), kArray); // the element's old array needs a release
            slow(Cond::e, i);
            copyCell(Cell(Reg::rax, 0), Cell(kTop, -2), Reg::rsi, Reg::rdi);
            setTag(Cell(kTop, -2), kEmpty32);
            e.Movsxd(Reg::rcx, Payload(kTop, -3));
            e.Shl(Reg::rcx, 4);
            e.Lea(Reg::rdx, Cell(kTop, -3));
            e.Sub(Reg::rdx, Reg::rcx);
            e.Mov(Reg::rcx, Payload(kTop, -1));
            setTag(Cell(kTop, -1), kEmpty32);
            e.Mov(kTop, Reg::rdx);
            releaseArray(i);
            continue;
        default: break;
        }
        generic(i);
    }
    starts[static_cast<size_t>(count)] = e.Size();
    // Running off the end: reported at the last command, with pc past it.
    e.Mov32Imm(At(kContext, kExecutingAt), count - 1);
    e.Mov32Imm(At(kContext, kPcAt), count);
    e.JmpTo(outside);

    // Out of the way of the running code: the slow paths, the exits at jumps, the releases.
    std::vector<size_t> slowAt(static_cast<size_t>(count), 0);
    for (const CFixup& f : toSlow) {
        size_t& at = slowAt[static_cast<size_t>(f.command)];
        if (at == 0) {
            at = e.Size();
            generic(f.command);
        }
        e.Patch(f.at, at);
    }
    for (const CLeave& l : leaves) {
        e.Patch(l.at, e.Size());
        e.Mov32Imm(At(kContext, kPcAt), l.target);
        e.Mov32Imm(At(kContext, kExecutingAt), l.command);
        e.JmpTo(leave);
    }
    for (const CFixup& f : releases) {
        e.Patch(f.at, e.Size());
        e.Mov(Reg::rdi, Reg::rcx);
        e.MovImm64(Reg::rax, reinterpret_cast<uint64_t>(&CVirtualMachine::NativeReleaseArray));
        e.Call(Reg::rax);
        toCommand.push_back({e.Jmp(), f.command + 1});
    }
    for (const CFixup& f : toCommand)
        e.Patch(f.at, starts[static_cast<size_t>(f.command)]);

    const std::vector<uint8_t>& bytes = e.Bytes();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    length = (bytes.size() + page - 1) / page * page;
    void* area = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        memory = nullptr;
        return false;
    }
    memory = static_cast<uint8_t*>(area);
    std::memcpy(memory, bytes.data(), bytes.size());
    if (mprotect(memory, length, PROT_READ | PROT_EXEC) != 0) {
        Release();
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        addresses[static_cast<size_t>(i)] = memory + starts[static_cast<size_t>(i)];
    entry = reinterpret_cast<Entry>(memory);
    (void)context;
    return true;
}
