#include "CNativeCode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

// What a run of commands knows of a value it pushed: its tag, and its number when it is a
// constant.
struct CKnown {
    bool known = false;
    ValueType tag = ValueType::Empty32;
    bool constant = false;
    int32_t value = 0;
};

bool InRange(const CValue& v, int32_t count) {
    return v.Number() >= 0 && v.Number() < count;
}

// Commands a run may hold: their effect on the stack's depth is fixed.
bool Runnable(const CVMCommand& c, int32_t count) {
    const ValueType tag = c.operand.GetType();
    switch (c.opcode) {
    case Opcode::Push: return ConstantPushable(c.operand);
    case Opcode::Load:
        if (tag == ValueType::Reference)
            return InRange(c.operand, CVirtualMachine::kCells);
        return tag == ValueType::Parameter || ConstantPushable(c.operand);
    case Opcode::Store:
        return tag != ValueType::Reference || InRange(c.operand, CVirtualMachine::kCells);
    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mul:
    case Opcode::Div:
    case Opcode::Less:
    case Opcode::Greater:
    case Opcode::Le:
    case Opcode::Ge:
    case Opcode::Equal:
    case Opcode::Ne:
    case Opcode::And:
    case Opcode::Or:
    case Opcode::Not:
    case Opcode::Neg:
    case Opcode::Double: return true;
    case Opcode::Jump:
    case Opcode::Cond: return tag == ValueType::Label && InRange(c.operand, count);
    default: return false;
    }
}

// For every command that begins a run of two or more runnable commands, the index after the run;
// for the others their own index. A run is entered only at its first command: no jump lands
// inside it, and a jump or a conditional jump ends it.
std::vector<int32_t> FindRuns(const CVMCommand* code, int32_t count) {
    std::vector<bool> target(static_cast<size_t>(count) + 1, false);
    for (int32_t i = 0; i < count; ++i) {
        const CValue& v = code[i].operand;
        const bool label = v.GetType() == ValueType::Label || v.GetType() == ValueType::Function;
        if (label && InRange(v, count))
            target[static_cast<size_t>(v.Number())] = true;
        if (code[i].opcode == Opcode::Call) // a return comes back after it
            target[static_cast<size_t>(i) + 1] = true;
    }
    std::vector<int32_t> end(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        end[static_cast<size_t>(i)] = i;
    for (int32_t i = 0; i < count;) {
        int32_t j = i;
        while (j < count && Runnable(code[j], count) &&
               (j == i || !target[static_cast<size_t>(j)])) {
            const Opcode op = code[j++].opcode;
            if (op == Opcode::Jump || op == Opcode::Cond)
                break;
        }
        if (j - i >= 2)
            end[static_cast<size_t>(i)] = j;
        i = j > i ? j : i + 1;
    }
    return end;
}

// How deep below its entry top a run reads, and the highest cell above it that it pushes into.
struct CRunShape {
    int32_t lowest = 0;
    int32_t highest = -1;
};

CRunShape ShapeOf(const CVMCommand* code, int32_t first, int32_t end) {
    CRunShape shape;
    int32_t d = 0;
    for (int32_t i = first; i < end; ++i) {
        int32_t reads = 0, pushes = 0, pops = 0;
        switch (code[i].opcode) {
        case Opcode::Push:
        case Opcode::Load: pushes = 1; break;
        case Opcode::Store:
        case Opcode::Cond: reads = pops = 1; break;
        case Opcode::Not:
        case Opcode::Neg: reads = 1; break;
        case Opcode::Double: reads = 1, pushes = 1; break;
        case Opcode::Jump: break;
        default: reads = 2, pops = 1; break; // the binary operations
        }
        shape.lowest = std::min(shape.lowest, d - reads);
        d -= pops;
        if (pushes != 0) {
            shape.highest = std::max(shape.highest, d);
            d += pushes;
        }
    }
    return shape;
}

Cond Holds(Opcode op) {
    switch (op) {
    case Opcode::Less: return Cond::l;
    case Opcode::Greater: return Cond::g;
    case Opcode::Le: return Cond::le;
    case Opcode::Ge: return Cond::ge;
    case Opcode::Equal: return Cond::e;
    default: return Cond::ne;
    }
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
    const auto pushRoom = [&](int32_t i) { // a push fits (a free cell never holds an array)
        e.Cmp(kTop, kLimit);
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

    const std::vector<int32_t> runEnd = FindRuns(code, count);
    std::vector<CFixup> runEntries; // the first command of a run enters it
    std::vector<size_t> starts(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        starts[static_cast<size_t>(i)] = e.Size();
        if (runEnd[static_cast<size_t>(i)] > i)
            runEntries.push_back({e.Jmp(), i}); // the command's own code follows, for when not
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
            if (tag != ValueType::Reference) { // dropped: an array among them goes the slow way
                e.Cmp(kTop, kStack);
                slow(Cond::e, i);
                e.Cmp32(Cell(kTop, -1), kArray);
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
            { // the arguments it drops: an array among them goes the slow way, to be released
                e.Mov(Reg::rsi, Reg::rdx);
                e.Lea(Reg::rdi, Cell(kTop, -4));
                const size_t loop = e.Size();
                e.Cmp(Reg::rsi, Reg::rdi);
                const size_t done = e.Jcc(Cond::ae);
                e.Cmp32(Cell(Reg::rsi, 0), kArray);
                slow(Cond::e, i);
                e.Add(Reg::rsi, kCell);
                e.JmpTo(loop);
                e.Patch(done, e.Size());
            }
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

    // The runs, each entered at its first command.
    struct CBail {
        size_t at;
        int32_t command, depth;
    };
    std::vector<CBail> bails;
    for (const CFixup& entry : runEntries) {
        e.Patch(entry.at, e.Size());
        const int32_t first = entry.command;
        const int32_t end = runEnd[static_cast<size_t>(first)];
        const CRunShape shape = ShapeOf(code, first, end);
        const size_t ownCode = starts[static_cast<size_t>(first)] + 5; // after the jump here
        // What every command of the run checked for itself, once: room below and above the top.
        if (shape.lowest < 0) {
            e.Lea(Reg::rax, Cell(kStack, -shape.lowest));
            e.Cmp(kTop, Reg::rax);
            e.JccTo(Cond::b, ownCode);
        }
        if (shape.highest >= 0) {
            e.Lea(Reg::rax, Cell(kTop, shape.highest));
            e.Cmp(Reg::rax, kLimit);
            e.JccTo(Cond::ae, ownCode);
        }
        // The run's stack: what is known of the values it pushed and of the cells it stored.
        std::map<int32_t, CKnown> known;
        std::map<int32_t, CKnown> cellKnown;
        int32_t d = 0;
        const auto knownAt = [&](int32_t p) {
            const auto it = known.find(p);
            return it != known.end() ? it->second : CKnown{};
        };
        const auto bail = [&](Cond c, int32_t i) { bails.push_back({e.Jcc(c), i, d}); };
        const auto integerAt = [&](int32_t i, int32_t p) {
            if (knownAt(p).tag != ValueType::Integer) {
                e.Cmp32(Cell(kTop, p), kInteger);
                bail(Cond::ne, i);
            }
        };
        const auto mayHoldArray = [&](const CKnown& k) {
            return !k.known || k.tag == ValueType::Array;
        };
        for (int32_t i = first; i < end; ++i) {
            const CVMCommand& c = code[i];
            const CValue& operand = c.operand;
            switch (c.opcode) {
            case Opcode::Push:
            case Opcode::Load:
                if (c.opcode == Opcode::Load && operand.GetType() == ValueType::Reference) {
                    const CKnown k =
                        cellKnown.count(operand.Number()) ? cellKnown[operand.Number()] : CKnown{};
                    if (mayHoldArray(k))
                        retain(Cell(kMemory, operand.Number()));
                    copyCell(Cell(kTop, d), Cell(kMemory, operand.Number()), Reg::rax, Reg::rdx);
                    known[d] = k;
                } else if (c.opcode == Opcode::Load && operand.GetType() == ValueType::Parameter) {
                    e.Movsxd(Reg::rax, kFrame);
                    e.Add(Reg::rax, operand.Number());
                    e.Shl(Reg::rax, 4);
                    e.Add(Reg::rax, kStack);
                    e.Cmp(Reg::rax, kStack);
                    bail(Cond::b, i);
                    e.Lea(Reg::rcx, Cell(kTop, d));
                    e.Cmp(Reg::rax, Reg::rcx);
                    bail(Cond::ae, i);
                    e.Mov(Reg::rsi, Reg::rax);
                    retain(Cell(Reg::rsi, 0));
                    copyCell(Cell(kTop, d), Cell(Reg::rsi, 0), Reg::rax, Reg::rdx);
                    known[d] = CKnown{};
                } else {
                    setTag(Cell(kTop, d), static_cast<int32_t>(operand.GetType()));
                    const uint64_t bits = operand.Bits();
                    if (static_cast<int64_t>(static_cast<int32_t>(bits)) ==
                        static_cast<int64_t>(bits)) {
                        e.Mov64Imm(Payload(kTop, d), static_cast<int32_t>(bits));
                    } else {
                        e.MovImm64(Reg::rax, bits);
                        e.Mov(Payload(kTop, d), Reg::rax);
                    }
                    known[d] = CKnown{true, operand.GetType(), true, operand.Number()};
                }
                ++d;
                break;
            case Opcode::Store: {
                const CKnown value = knownAt(d - 1);
                if (operand.GetType() == ValueType::Reference) {
                    const int32_t m = operand.Number();
                    if (!cellKnown.count(m) || mayHoldArray(cellKnown[m])) {
                        e.Cmp32(Cell(kMemory, m), kArray);
                        bail(Cond::e, i);
                    }
                    copyCell(Cell(kMemory, m), Cell(kTop, d - 1), Reg::rax, Reg::rdx);
                    if (mayHoldArray(value))
                        setTag(Cell(kTop, d - 1), kEmpty32); // moved out
                    cellKnown[m] = CKnown{value.known, value.tag, false, 0};
                } else if (operand.GetType() == ValueType::Parameter) {
                    e.Movsxd(Reg::rax, kFrame);
                    e.Add(Reg::rax, operand.Number());
                    e.Shl(Reg::rax, 4);
                    e.Add(Reg::rax, kStack);
                    e.Cmp(Reg::rax, kStack);
                    bail(Cond::b, i);
                    e.Lea(Reg::rcx, Cell(kTop, d - 1)); // against the lowered count
                    e.Cmp(Reg::rax, Reg::rcx);
                    bail(Cond::ae, i);
                    e.Cmp32(Cell(Reg::rax, 0), kArray);
                    bail(Cond::e, i);
                    copyCell(Cell(Reg::rax, 0), Cell(kTop, d - 1), Reg::rdx, Reg::rsi);
                    setTag(Cell(kTop, d - 1), kEmpty32);
                    known.clear(); // it may have written over a value this run pushed
                } else if (mayHoldArray(
                               value)) { // dropped; its cell keeps it, which must not be an array
                    e.Cmp32(Cell(kTop, d - 1), kArray);
                    bail(Cond::e, i);
                }
                known.erase(d - 1);
                --d;
                break;
            }
            case Opcode::Add:
            case Opcode::Sub:
            case Opcode::Mul:
            case Opcode::Div:
            case Opcode::Less:
            case Opcode::Greater:
            case Opcode::Le:
            case Opcode::Ge:
            case Opcode::Equal:
            case Opcode::Ne:
            case Opcode::And:
            case Opcode::Or: {
                integerAt(i, d - 2);
                integerAt(i, d - 1);
                const CKnown right = knownAt(d - 1);
                e.Mov32(Reg::rax, Payload(kTop, d - 2));
                if (right.constant && right.tag == ValueType::Integer && c.opcode != Opcode::Mul &&
                    c.opcode != Opcode::Div && c.opcode != Opcode::And && c.opcode != Opcode::Or) {
                    if (c.opcode == Opcode::Add)
                        e.Add32(Reg::rax, right.value);
                    else if (c.opcode == Opcode::Sub)
                        e.Sub32(Reg::rax, right.value);
                    else {
                        e.Cmp32(Reg::rax, right.value);
                        e.Setcc(Holds(c.opcode), Reg::rax);
                        e.Movzx8(Reg::rax, Reg::rax);
                    }
                } else {
                    e.Mov32(Reg::rcx, Payload(kTop, d - 1));
                    switch (c.opcode) {
                    case Opcode::Add: e.Add32(Reg::rax, Reg::rcx); break;
                    case Opcode::Sub: e.Sub32(Reg::rax, Reg::rcx); break;
                    case Opcode::Mul: e.Imul32(Reg::rax, Payload(kTop, d - 1)); break;
                    case Opcode::Div:
                        // a zero divisor (a situation) and the one overflowing quotient: one by one
                        e.Test32(Reg::rcx, Reg::rcx);
                        bail(Cond::e, i);
                        e.Cmp32(Reg::rcx, -1);
                        bail(Cond::e, i);
                        e.Cdq();
                        e.Idiv32(Reg::rcx);
                        break;
                    case Opcode::And:
                    case Opcode::Or:
                        e.Test32(Reg::rax, Reg::rax);
                        e.Setcc(Cond::ne, Reg::rax);
                        e.Test32(Reg::rcx, Reg::rcx);
                        e.Setcc(Cond::ne, Reg::rcx);
                        if (c.opcode == Opcode::And)
                            e.And32(Reg::rax, Reg::rcx);
                        else
                            e.Or32(Reg::rax, Reg::rcx);
                        e.Movzx8(Reg::rax, Reg::rax);
                        break;
                    default:
                        e.Cmp32(Reg::rax, Reg::rcx);
                        e.Setcc(Holds(c.opcode), Reg::rax);
                        e.Movzx8(Reg::rax, Reg::rax);
                        break;
                    }
                }
                if (!knownAt(d - 2).known || knownAt(d - 2).tag != ValueType::Integer)
                    setTag(Cell(kTop, d - 2),
                           kInteger); // the same tag: written whole for forwarding
                e.Mov(Payload(kTop, d - 2), Reg::rax);
                known[d - 2] = CKnown{true, ValueType::Integer, false, 0};
                known.erase(d - 1);
                --d;
                break;
            }
            case Opcode::Not:
            case Opcode::Neg:
                integerAt(i, d - 1);
                e.Mov32(Reg::rax, Payload(kTop, d - 1));
                if (c.opcode == Opcode::Not) {
                    e.Test32(Reg::rax, Reg::rax);
                    e.Setcc(Cond::e, Reg::rax);
                    e.Movzx8(Reg::rax, Reg::rax);
                } else {
                    e.Neg32(Reg::rax);
                }
                e.Mov(Payload(kTop, d - 1), Reg::rax);
                known[d - 1] = CKnown{true, ValueType::Integer, false, 0};
                break;
            case Opcode::Double:
                if (mayHoldArray(knownAt(d - 1)))
                    retain(Cell(kTop, d - 1));
                copyCell(Cell(kTop, d), Cell(kTop, d - 1), Reg::rax, Reg::rdx);
                known[d] = knownAt(d - 1);
                ++d;
                break;
            case Opcode::Cond:
                integerAt(i, d - 1);
                e.Mov32(Reg::rax, Payload(kTop, d - 1));
                e.Lea(kTop, Cell(kTop, d - 1));
                e.Test32(Reg::rax, Reg::rax);
                toCommand.push_back({e.Jcc(Cond::e), i + 1});
                jumpTo(i, operand.Number());
                d = 0;
                break;
            case Opcode::Jump:
                e.Lea(kTop, Cell(kTop, d));
                jumpTo(i, operand.Number());
                d = 0;
                break;
            default: break; // FindRuns admits nothing else
            }
        }
        const Opcode last = code[end - 1].opcode;
        if (last != Opcode::Jump && last != Opcode::Cond) {
            e.Lea(kTop, Cell(kTop, d));
            toCommand.push_back({e.Jmp(), end});
        }
    }
    for (const CBail& b : bails) { // a command of a run that must go the slow way
        e.Patch(b.at, e.Size());
        e.Lea(kTop, Cell(kTop, b.depth));
        toSlow.push_back({e.Jmp(), b.command});
    }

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
    if (const char* dump = std::getenv("KAVRO_NATIVE_DUMP")) { // for reading the code with objdump
        if (FILE* f = std::fopen(dump, "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        if (FILE* f = std::fopen((std::string(dump) + ".starts").c_str(), "w")) {
            for (int32_t i = 0; i < count; ++i)
                std::fprintf(f, "%d %zu\n", i, starts[static_cast<size_t>(i)]);
            std::fclose(f);
        }
    }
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
