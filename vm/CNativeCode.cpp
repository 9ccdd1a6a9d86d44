#include "CNativeCode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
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

// A constant (no array) into stack cell `cell` above `base`: its tag, then its bits, through rax
// when they do not fit a sign-extended immediate.
void StoreConstant(CX64Emitter& e, Reg base, int32_t cell, const CValue& value) {
    e.Mov64Imm(Cell(base, cell), static_cast<int32_t>(value.GetType()));
    const uint64_t bits = value.Bits();
    if (static_cast<int64_t>(static_cast<int32_t>(bits)) == static_cast<int64_t>(bits)) {
        e.Mov64Imm(Payload(base, cell), static_cast<int32_t>(bits));
    } else {
        e.MovImm64(Reg::rax, bits);
        e.Mov(Payload(base, cell), Reg::rax);
    }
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

// How a runnable command changes the stack: the values it reads below the top, pops and pushes.
struct CEffect {
    int32_t reads = 0, pops = 0, pushes = 0;
    bool anyValue = false; // takes what it reads as it is (a return), not as integers
};

// The argument count of a return the native code does itself (up to 64), or -1.
int32_t ReturnCount(const CVMCommand& c) {
    const bool fits = c.opcode == Opcode::Ret && c.operand.GetType() == ValueType::Integer &&
                      c.operand.Number() >= 0 && c.operand.Number() <= 64;
    return fits ? c.operand.Number() : -1;
}

// A return of n arguments whose result lies at `top` - 1 (a stack position from kTop): the label,
// the frame and the count below it as the command needs them, and no argument an array (it
// would need a release); `fail(condition)` leaves for the interpreter.
template <typename Fail>
void ReturnChecks(CX64Emitter& e, int32_t top, int32_t n, Fail fail) {
    e.Cmp32(Cell(kTop, top - 2), kLabel);
    fail(Cond::ne);
    e.Cmp32(Cell(kTop, top - 3), kInteger);
    fail(Cond::ne);
    e.Cmp32(Cell(kTop, top - 4), kInteger);
    fail(Cond::ne);
    e.Cmp32(Payload(kTop, top - 4), n);
    fail(Cond::ne);
    for (int32_t a = 0; a < n; ++a) {
        e.Cmp32(Cell(kTop, top - 5 - a), kArray);
        fail(Cond::e);
    }
}

// The rest of that return once the result is in the first argument's cell: the result's cell
// emptied, the frame and the top restored, and to `returnTo` with the label in rax and
// context.pc.
void ReturnJump(CX64Emitter& e, int32_t top, int32_t n, int32_t command, size_t returnTo) {
    e.Mov64Imm(Cell(kTop, top - 1), kEmpty32);
    e.Mov32(Reg::rax, Payload(kTop, top - 2));
    e.Mov32(kFrame, Payload(kTop, top - 3));
    e.Lea(kTop, Cell(kTop, top - 3 - n));
    e.Mov32(At(kContext, kPcAt), Reg::rax);
    e.Mov32Imm(At(kContext, kExecutingAt), command);
    e.JmpTo(returnTo);
}

// The runs: for every command that begins a run of two or more runnable commands, the index
// after the run (for the others their own index), and each command's effect on the stack. A run
// is entered only at its first command: no jump lands inside it, and a jump or a conditional jump
// ends it. An indexing belongs to a run when the run itself pushed its count as a constant.
struct CRuns {
    std::vector<int32_t> end;
    std::vector<CEffect> effect;
};

CRuns FindRuns(const CVMCommand* code, int32_t count) {
    std::vector<bool> target(static_cast<size_t>(count) + 1, false);
    for (int32_t i = 0; i < count; ++i) {
        const CValue& v = code[i].operand;
        const bool label = v.GetType() == ValueType::Label || v.GetType() == ValueType::Function;
        if (label && InRange(v, count))
            target[static_cast<size_t>(v.Number())] = true;
        if (code[i].opcode == Opcode::Call) // a return comes back after it
            target[static_cast<size_t>(i) + 1] = true;
    }
    CRuns runs{std::vector<int32_t>(static_cast<size_t>(count)),
               std::vector<CEffect>(static_cast<size_t>(count))};
    for (int32_t i = 0; i < count; ++i)
        runs.end[static_cast<size_t>(i)] = i;
    for (int32_t i = 0; i < count;) {
        std::map<int32_t, int32_t>
            constants; // the integer constants the run has pushed, by position
        const auto constantAt = [&](int32_t p) -> std::optional<int32_t> {
            const auto it = constants.find(p);
            return it != constants.end() ? std::optional<int32_t>(it->second) : std::nullopt;
        };
        int32_t d = 0, j = i;
        for (; j < count && (j == i || !target[static_cast<size_t>(j)]); ++j) {
            const CVMCommand& c = code[j];
            std::optional<CEffect> effect;
            if (Runnable(c, count)) {
                switch (c.opcode) {
                case Opcode::Push:
                case Opcode::Load: effect = CEffect{0, 0, 1}; break;
                case Opcode::Store:
                case Opcode::Cond: effect = CEffect{1, 1, 0}; break;
                case Opcode::Not:
                case Opcode::Neg: effect = CEffect{1, 1, 1}; break;
                case Opcode::Double: effect = CEffect{1, 0, 1}; break;
                case Opcode::Jump: effect = CEffect{0, 0, 0}; break;
                default: effect = CEffect{2, 2, 1}; break; // the binary operations
                }
            } else if (c.opcode == Opcode::Assert && c.operand.GetType() == ValueType::Integer) {
                effect = CEffect{3, 0, 0};
            } else if (c.opcode == Opcode::LoadArr && constantAt(d - 2).value_or(0) >= 1) {
                const int32_t k = *constantAt(d - 2);
                effect = CEffect{k + 2, k + 2, 1};
            } else if (c.opcode == Opcode::StoreArr && constantAt(d - 3).value_or(0) >= 1) {
                const int32_t k = *constantAt(d - 3);
                effect = CEffect{k + 3, k + 3, 0};
            } else if (ReturnCount(c) >= 0) { // the result, the label, the frame, the count, the
                effect = CEffect{ReturnCount(c) + 4, 0, 0, true}; // arguments; it ends the run
            }
            if (!effect)
                break;
            runs.effect[static_cast<size_t>(j)] = *effect;
            for (int32_t p = d - effect->pops; p < d; ++p)
                constants.erase(p);
            const bool constant = (c.opcode == Opcode::Push || c.opcode == Opcode::Load) &&
                                  c.operand.GetType() == ValueType::Integer;
            const std::optional<int32_t> copied =
                c.opcode == Opcode::Double ? constantAt(d - 1) : std::nullopt;
            d -= effect->pops;
            for (int32_t n = 0; n < effect->pushes; ++n, ++d) {
                if (constant)
                    constants[d] = c.operand.Number();
                else if (copied)
                    constants[d] = *copied;
            }
            if (c.opcode == Opcode::Jump || c.opcode == Opcode::Cond || c.opcode == Opcode::Ret) {
                ++j;
                break;
            }
        }
        if (j - i >= 2)
            runs.end[static_cast<size_t>(i)] = j;
        i = j > i ? j : i + 1;
    }
    return runs;
}

// How deep below its entry top a run reads, and the highest cell above it that it pushes into.
struct CRunShape {
    int32_t lowest = 0;
    int32_t highest = -1;
};

CRunShape ShapeOf(const CRuns& runs, int32_t first, int32_t end) {
    CRunShape shape;
    int32_t d = 0;
    for (int32_t i = first; i < end; ++i) {
        const CEffect effect = runs.effect[static_cast<size_t>(i)];
        shape.lowest = std::min(shape.lowest, d - effect.reads);
        d -= effect.pops;
        if (effect.pushes != 0) {
            shape.highest = std::max(shape.highest, d);
            d += effect.pushes;
        }
    }
    return shape;
}

// Whether the value command `i` pushes is read by a later command of its run (otherwise it is
// still on the stack when the run ends).
bool ReadInRun(const CRuns& runs, int32_t i, int32_t end) {
    int32_t d = 1; // the value's position is 0
    for (int32_t j = i + 1; j < end; ++j) {
        const CEffect effect = runs.effect[static_cast<size_t>(j)];
        if (d - effect.reads <= 0)
            return !effect.anyValue;
        d += effect.pushes - effect.pops;
    }
    return false;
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

// The commands of a run with its integers in registers. Positions count from the run's entry
// top (p = 0 is the first free cell); the top register stays there until the run ends. A value
// is a constant, an integer in a register, or in its stack cell; cells are written only where
// the stack must be real: at a bail, before a jump, at the run's end.
class CRunEmitter {
public:
    struct CValueAt {
        // In its stack cell; an integer constant; an integer in a register; or the value of a
        // memory cell, not yet copied (while the run does not store into that cell).
        enum Kind { Cell, Constant, Register, CellCopy } kind = Cell;
        bool integer = false; // known to be an integer
        int32_t constant = 0;
        Reg reg = Reg::rax;
        int32_t cell = 0; // of a CellCopy
        int32_t position = 0;
    };
    struct CBail {
        size_t at;
        int32_t command, depth;
        std::vector<CValueAt> values; // before the command, to be written to their cells
    };
    enum class CCondition { Dynamic, Always, Never };

    CRunEmitter(CX64Emitter& e, const CVMCommand* code, const CRuns& runs, int32_t end,
                std::vector<CBail>& bails)
        : e(e), code(code), runs(runs), end(end), bails(bails) {}

    void Command(int32_t i) {
        Prepare(i);
        const CVMCommand& c = code[i];
        const CValue& operand = c.operand;
        switch (c.opcode) {
        case Opcode::Push:
        case Opcode::Load:
            if (c.opcode == Opcode::Load && operand.GetType() == ValueType::Reference)
                LoadCell(operand.Number());
            else if (c.opcode == Opcode::Load && operand.GetType() == ValueType::Parameter)
                LoadParameter(operand.Number());
            else
                PushConstant(operand);
            return;
        case Opcode::Store:
            if (operand.GetType() == ValueType::Reference)
                StoreCell(operand.Number());
            else if (operand.GetType() == ValueType::Parameter)
                StoreParameter(operand.Number());
            else
                Drop();
            return;
        case Opcode::Not:
        case Opcode::Neg: Unary(c.opcode); return;
        case Opcode::Double: Double(); return;
        case Opcode::Assert: Assert(operand.Number()); return;
        case Opcode::LoadArr: LoadArr(i, runs.effect[static_cast<size_t>(i)].pops - 2); return;
        case Opcode::StoreArr: StoreArr(runs.effect[static_cast<size_t>(i)].pops - 3); return;
        default: Binary(c.opcode); return;
        }
    }

    // A Jump (or a Cond, whose value is popped and, when dynamic, left tested in rax): the stack
    // made real and the top register where the jump leaves it.
    CCondition Terminate(int32_t i, bool conditional) {
        Prepare(i);
        CCondition condition = CCondition::Always;
        if (conditional) {
            const CValueAt v = Pop();
            if (v.kind == CValueAt::Constant) {
                condition = v.constant != 0 ? CCondition::Always : CCondition::Never;
            } else {
                Fetch(v, Reg::rax);
                condition = CCondition::Dynamic;
            }
            Release(v);
        }
        Leave();
        if (condition == CCondition::Dynamic)
            e.Test32(Reg::rax, Reg::rax);
        return condition;
    }

    // A return of n arguments: the checks of the command's own code, then the result straight
    // from where the run holds it into the first argument's cell.
    void Return(int32_t i, int32_t n, size_t returnTo) {
        Prepare(i);
        const int32_t p = Depth(); // the result at p - 1, the label, the frame, the count below
        CValueAt result = stack.back();
        stack.pop_back();
        MakeReal();
        stack.push_back(result);
        snapshot = Virtual(); // the result, if it is not in its cell yet
        ReturnChecks(e, p, n, [this](Cond c) { Bail(c); });
        const int32_t to = p - 4 - n;
        switch (result.kind) {
        case CValueAt::Cell:
            CopyWithReference(e, Cell(kTop, to), Cell(kTop, p - 1), true); // moved, not copied
            break;
        case CValueAt::CellCopy:
            CopyWithReference(e, Cell(kTop, to), Cell(kMemory, result.cell), result.integer);
            break;
        case CValueAt::Constant:
        case CValueAt::Register: {
            CValueAt moved = result;
            moved.position = to;
            Materialize(e, {moved});
            break;
        }
        }
        for (CValueAt& v : stack)
            Forget(v);
        stack.clear();
        ReturnJump(e, p, n, i, returnTo);
    }

    // The end of the run: every value in its cell, the top register where the run leaves it.
    void Leave() {
        Materialize(e, Virtual());
        for (CValueAt& v : stack)
            Forget(v);
        e.Lea(kTop, Cell(kTop, Depth()));
        stack.clear();
    }

    static void Materialize(CX64Emitter& e, const std::vector<CValueAt>& values) {
        for (const CValueAt& v : values) {
            if (v.kind == CValueAt::Cell)
                continue;
            if (v.kind == CValueAt::CellCopy) { // a copy: an array gains a reference
                CopyWithReference(e, Cell(kTop, v.position), Cell(kMemory, v.cell), v.integer);
                continue;
            }
            e.Mov64Imm(Cell(kTop, v.position), kInteger);
            if (v.kind == CValueAt::Constant)
                e.Mov64Imm(Payload(kTop, v.position), v.constant);
            else
                e.Mov(Payload(kTop, v.position), v.reg);
        }
    }

    // Copies a value between cells (rax and rdx on the way), an array with a reference more.
    static void CopyWithReference(CX64Emitter& e, Mem to, Mem from, bool integer) {
        if (!integer) {
            e.Cmp32(from, kArray);
            const size_t notArray = e.Jcc(Cond::ne);
            e.Mov(Reg::rax, Mem{from.base, from.disp + kPayload});
            e.Inc64(At(Reg::rax, static_cast<int32_t>(CVMArray::ReferenceCountOffset())));
            e.Patch(notArray, e.Size());
        }
        e.Mov(Reg::rax, from);
        e.Mov(Reg::rdx, Mem{from.base, from.disp + kPayload});
        e.Mov(to, Reg::rax);
        e.Mov(Mem{to.base, to.disp + kPayload}, Reg::rdx);
    }

private:
    // The registers the values may take; rax, rdx and r11 stay free for the commands' own use.
    static constexpr Reg kPool[] = {Reg::rcx, Reg::rsi, Reg::rdi, Reg::r8, Reg::r9, Reg::r10};

    int32_t Depth() const { return base + static_cast<int32_t>(stack.size()); }

    // Before a command: two registers free (spilling what must go), and its bail's snapshot.
    void Prepare(int32_t i) {
        command = i;
        while (FreeRegisters() < 2) {
            if (!cellValues.empty()) { // forgetting what a cell holds costs nothing
                Forget(cellValues.begin()->second);
                cellValues.erase(cellValues.begin());
                continue;
            }
            for (CValueAt& v : stack)
                if (v.kind == CValueAt::Register) {
                    Materialize(e, {v});
                    Forget(v);
                    v.kind = CValueAt::Cell;
                    v.integer = true;
                    break;
                }
        }
        snapshot = Virtual();
        snapshotDepth = Depth();
    }
    void Bail(Cond c) { bails.push_back({e.Jcc(c), command, snapshotDepth, snapshot}); }

    std::vector<CValueAt> Virtual() const {
        std::vector<CValueAt> values;
        for (const CValueAt& v : stack)
            if (v.kind != CValueAt::Cell)
                values.push_back(v);
        return values;
    }
    int FreeRegisters() const {
        int n = 0;
        for (Reg r : kPool)
            n += uses[static_cast<size_t>(r)] == 0;
        return n;
    }
    Reg Allocate() {
        for (Reg r : kPool)
            if (uses[static_cast<size_t>(r)] == 0) {
                uses[static_cast<size_t>(r)] = 1;
                return r;
            }
        return Reg::r11; // never: Prepare keeps two free
    }
    void Forget(const CValueAt& v) {
        if (v.kind == CValueAt::Register)
            --uses[static_cast<size_t>(v.reg)];
    }
    void Release(const CValueAt& v) { Forget(v); }
    void Share(const CValueAt& v) {
        if (v.kind == CValueAt::Register)
            ++uses[static_cast<size_t>(v.reg)];
    }

    // The value at position p, which may lie below the entry (then it is in its cell).
    CValueAt& Slot(int32_t p) {
        while (p < base) { // reaching below what the run has seen: those values are in their cells
            CValueAt v;
            v.position = --base;
            stack.insert(stack.begin(), v);
        }
        return stack[static_cast<size_t>(p - base)];
    }
    CValueAt Pop() {
        CValueAt& top = Slot(Depth() - 1);
        const CValueAt v = top;
        stack.pop_back();
        return v;
    }
    void Push(CValueAt v) {
        v.position = Depth();
        stack.push_back(v);
    }

    // Its integer in `to` (a value in its cell must be an integer, or the command bails).
    void Fetch(const CValueAt& v, Reg to) {
        switch (v.kind) {
        case CValueAt::Constant: e.MovImm32(to, static_cast<uint32_t>(v.constant)); return;
        case CValueAt::Register:
            if (v.reg != to)
                e.Mov32(to, v.reg);
            return;
        case CValueAt::Cell:
        case CValueAt::CellCopy: {
            const Mem cell =
                v.kind == CValueAt::Cell ? Cell(kTop, v.position) : Cell(kMemory, v.cell);
            if (!v.integer) {
                e.Cmp32(cell, kInteger);
                Bail(Cond::ne);
                if (v.kind == CValueAt::CellCopy) // and so it stays until the run stores there
                    KnowInteger(v.cell);
            }
            e.Mov32(to, Mem{cell.base, cell.disp + kPayload});
            return;
        }
        }
    }
    void KnowInteger(int32_t m) {
        cellIntegers.insert(m);
        for (CValueAt& v : stack)
            if (v.kind == CValueAt::CellCopy && v.cell == m)
                v.integer = true;
    }
    void PushConstant(const CValue& value) {
        CValueAt v;
        if (value.GetType() == ValueType::Integer) {
            v.kind = CValueAt::Constant;
            v.constant = value.Number();
            Push(v);
            return;
        }
        // Any other constant goes to its cell now (it is no array: FindRuns sees to that).
        StoreConstant(e, kTop, Depth(), value);
        Push(v);
    }

    void LoadCell(int32_t m) {
        const auto known = cellValues.find(m);
        if (known != cellValues.end()) { // what this run stored there
            Share(known->second);
            Push(known->second);
            return;
        }
        CValueAt v;
        v.kind = CValueAt::CellCopy;
        v.cell = m;
        v.integer = cellIntegers.count(m) != 0;
        Push(v);
    }

    // The stack's copies of memory cell m become real before the run stores into it.
    void CopyOut(int32_t m) {
        for (CValueAt& v : stack)
            if (v.kind == CValueAt::CellCopy && v.cell == m) {
                Materialize(e, {v});
                v.kind = CValueAt::Cell;
            }
    }

    // rax = the address of frame cell `index`, which must lie below the cell of position `end`.
    void ParameterCell(int32_t index, int32_t end) {
        e.Movsxd(Reg::rax, kFrame);
        e.Add(Reg::rax, index);
        e.Shl(Reg::rax, 4);
        e.Add(Reg::rax, kStack);
        e.Cmp(Reg::rax, kStack);
        Bail(Cond::b);
        e.Lea(Reg::rdx, Cell(kTop, end));
        e.Cmp(Reg::rax, Reg::rdx);
        Bail(Cond::ae);
    }
    // Frame cells may be stack positions of this run: before touching one, the stack is real.
    void MakeReal() {
        for (CValueAt& v : stack)
            if (v.kind != CValueAt::Cell) {
                Materialize(e, {v});
                Forget(v);
                v.integer = v.integer || v.kind != CValueAt::CellCopy;
                v.kind = CValueAt::Cell;
            }
        snapshot.clear(); // nothing virtual is left for a bail to write
    }

    void LoadParameter(int32_t index) {
        MakeReal();
        ParameterCell(index, Depth());
        e.Cmp32(Cell(Reg::rax, 0), kInteger);
        Bail(Cond::ne);
        CValueAt v;
        v.kind = CValueAt::Register;
        v.reg = Allocate();
        e.Mov32(v.reg, Payload(Reg::rax, 0));
        Push(v);
    }

    void StoreCell(int32_t m) {
        CopyOut(m);
        CValueAt& top = Slot(Depth() - 1);
        if (top.kind == CValueAt::Cell &&
            !top.integer) { // an unknown value: as the interpreter does
            e.Cmp32(Cell(kTop, top.position), kInteger);
            Bail(Cond::ne);
            top.integer = true;
        }
        if (!cellIntegers.count(m)) { // the cell's old value may be an array to release
            e.Cmp32(Cell(kMemory, m), kArray);
            Bail(Cond::e);
        }
        const CValueAt v = Pop();
        if (v.kind == CValueAt::CellCopy) { // one variable into another, an array with a reference
            CopyWithReference(e, Cell(kMemory, m), Cell(kMemory, v.cell), v.integer);
            if (v.integer)
                cellIntegers.insert(m);
            else
                cellIntegers.erase(m);
        } else {
            e.Mov64Imm(Cell(kMemory, m), kInteger);
            if (v.kind == CValueAt::Constant) {
                e.Mov64Imm(Payload(kMemory, m), v.constant);
            } else if (v.kind == CValueAt::Register) {
                e.Mov(Payload(kMemory, m), v.reg);
            } else {
                e.Mov32(Reg::rax, Payload(kTop, v.position));
                e.Mov(Payload(kMemory, m), Reg::rax);
            }
            cellIntegers.insert(m);
        }
        if (const auto old = cellValues.find(m); old != cellValues.end()) {
            Forget(old->second);
            cellValues.erase(old);
        }
        if (v.kind == CValueAt::Constant || v.kind == CValueAt::Register)
            cellValues[m] = v; // the popped value's use passes to the cell
    }

    void StoreParameter(int32_t index) {
        MakeReal();
        CValueAt& top = Slot(Depth() - 1);
        if (!top.integer) {
            e.Cmp32(Cell(kTop, top.position), kInteger);
            Bail(Cond::ne);
        }
        ParameterCell(index, Depth() - 1); // against the lowered count
        e.Cmp32(Cell(Reg::rax, 0), kArray);
        Bail(Cond::e);
        const int32_t p = Depth() - 1;
        e.Mov64Imm(Cell(Reg::rax, 0), kInteger);
        e.Mov32(Reg::rdx, Payload(kTop, p));
        e.Mov(Payload(Reg::rax, 0), Reg::rdx);
        Pop();
        for (CValueAt& v : stack) // it may have written over one of them
            v.integer = false;
    }

    void Drop() {
        const CValueAt& top = Slot(Depth() - 1);
        if (top.kind == CValueAt::Cell && !top.integer) { // an array would have to be released
            e.Cmp32(Cell(kTop, top.position), kArray);
            Bail(Cond::e);
        }
        Release(Pop());
    }

    void Double() {
        CValueAt& top = Slot(Depth() - 1);
        if (top.kind == CValueAt::CellCopy) {
            Push(CValueAt(top));
            return;
        }
        if (top.kind == CValueAt::Cell && !top.integer) {
            e.Cmp32(Cell(kTop, top.position), kInteger);
            Bail(Cond::ne);
            top.integer = true;
        }
        CValueAt copy = top;
        if (copy.kind == CValueAt::Cell) { // an integer in its cell: into a register
            copy.kind = CValueAt::Register;
            copy.reg = Allocate();
            e.Mov32(copy.reg, Payload(kTop, top.position));
        } else {
            Share(copy);
        }
        Push(copy);
    }

    // The argument count, three below the top, must be the routine's.
    void Assert(int32_t n) {
        const CValueAt count = Slot(Depth() - 3);
        if (count.kind == CValueAt::Constant) {
            if (count.constant != n)
                bails.push_back({e.Jmp(), command, snapshotDepth, snapshot});
            return;
        }
        Fetch(count, Reg::rax);
        e.Cmp32(Reg::rax, n);
        Bail(Cond::ne);
    }

    // rdx = the element that the k indices below the count select in the array of memory cell
    // m; `indicesEnd` is the position after the last index.
    void Element(int32_t m, int32_t k, int32_t indicesEnd) {
        e.Cmp32(Cell(kMemory, m), kArray);
        Bail(Cond::ne);
        e.Mov(Reg::rax, Payload(kMemory, m));
        e.Cmp32(At(Reg::rax, static_cast<int32_t>(CVMArray::DimCountOffset())), k);
        Bail(Cond::ne);
        e.Mov(Reg::r11, At(Reg::rax, static_cast<int32_t>(CVMArray::DimsOffset())));
        for (int32_t t = 0; t < k; ++t) {
            const CValueAt index = Slot(indicesEnd - k + t);
            const Mem dim = At(Reg::r11, 4 * t);
            Reg value = Reg::rax;
            if (index.kind == CValueAt::Constant) {
                if (index.constant < 0) {
                    bails.push_back({e.Jmp(), command, snapshotDepth, snapshot});
                    continue;
                }
                e.Cmp32(dim, index.constant);
                Bail(Cond::be); // the index is not below the size
            } else {
                value = index.kind == CValueAt::Register ? index.reg : Temporary();
                if (index.kind != CValueAt::Register)
                    Fetch(index, value);
                e.Cmp32(value, dim);
                Bail(Cond::ae); // a negative one too
            }
            if (t > 0)
                e.Imul32(Reg::rdx, dim);
            if (index.kind == CValueAt::Constant)
                t > 0 ? e.Add32(Reg::rdx, index.constant)
                      : e.MovImm32(Reg::rdx, uint32_t(index.constant));
            else
                t > 0 ? e.Add32(Reg::rdx, value) : e.Mov32(Reg::rdx, value);
        }
        e.Shl(Reg::rdx, 4);
        e.Add(Reg::rdx, At(Reg::rax, static_cast<int32_t>(CVMArray::ElementsOffset())));
    }
    // A pool register for a moment: Prepare left two free.
    Reg Temporary() {
        for (Reg r : kPool)
            if (uses[static_cast<size_t>(r)] == 0)
                return r;
        return Reg::r11;
    }

    // [indices…, k, array] -> element. Only the array of a variable, read in its cell.
    void LoadArr(int32_t i, int32_t k) {
        const CValueAt array = Slot(Depth() - 1);
        if (array.kind != CValueAt::CellCopy) {
            bails.push_back({e.Jmp(), command, snapshotDepth, snapshot});
            for (int32_t n = 0; n < k + 2; ++n)
                Release(Pop());
            Push(CValueAt{});
            return;
        }
        Element(array.cell, k, Depth() - 2);
        CValueAt result;
        if (ReadInRun(runs, i, end)) { // read as an integer by this run
            e.Cmp32(Cell(Reg::rdx, 0), kInteger);
            Bail(Cond::ne);
            result.kind = CValueAt::Register;
        }
        for (int32_t n = 0; n < k + 2; ++n)
            Release(Pop());
        if (result.kind == CValueAt::Register) {
            result.reg = Allocate();
            e.Mov32(result.reg, Payload(Reg::rdx, 0));
        } else { // left on the stack as it is
            const int32_t p = Depth();
            e.Cmp32(Cell(Reg::rdx, 0), kArray);
            const size_t notArray = e.Jcc(Cond::ne);
            e.Mov(Reg::rax, Payload(Reg::rdx, 0));
            e.Inc64(At(Reg::rax, static_cast<int32_t>(CVMArray::ReferenceCountOffset())));
            e.Patch(notArray, e.Size());
            e.Mov(Reg::rax, Cell(Reg::rdx, 0));
            e.Mov(Reg::r11, Payload(Reg::rdx, 0));
            e.Mov(Cell(kTop, p), Reg::rax);
            e.Mov(Payload(kTop, p), Reg::r11);
        }
        Push(result);
    }

    // [indices…, k, value, array] -> nothing.
    void StoreArr(int32_t k) {
        const CValueAt array = Slot(Depth() - 1);
        const CValueAt value = Slot(Depth() - 2); // a copy: Slot may grow the stack at its front
        if (array.kind != CValueAt::CellCopy ||
            (value.kind == CValueAt::CellCopy && value.cell == array.cell)) {
            bails.push_back({e.Jmp(), command, snapshotDepth, snapshot});
        } else {
            if (value.kind == CValueAt::Cell && !value.integer) {
                e.Cmp32(Cell(kTop, value.position), kInteger);
                Bail(Cond::ne);
            }
            Element(array.cell, k, Depth() - 3); // rax = the array, rdx = the element
            const Mem holds = At(Reg::rax, static_cast<int32_t>(CVMArray::HoldsArraysOffset()));
            if (value.kind == CValueAt::CellCopy && !value.integer) {
                e.Cmp32(Cell(kMemory, value.cell), kArray);
                const size_t notArray = e.Jcc(Cond::ne);
                e.Mov32Imm(holds, 1);
                e.Patch(notArray, e.Size());
            }
            // The old element would need a release; an array that never held one has none.
            e.Cmp32(holds, 0);
            const size_t none = e.Jcc(Cond::e);
            e.Cmp32(Cell(Reg::rdx, 0), kArray);
            Bail(Cond::e);
            e.Patch(none, e.Size());
            switch (value.kind) {
            case CValueAt::Constant:
                e.Mov64Imm(Cell(Reg::rdx, 0), kInteger);
                e.Mov64Imm(Payload(Reg::rdx, 0), value.constant);
                break;
            case CValueAt::Register:
                e.Mov64Imm(Cell(Reg::rdx, 0), kInteger);
                e.Mov(Payload(Reg::rdx, 0), value.reg);
                break;
            case CValueAt::CellCopy: // another variable's value, an array with a reference
                e.Mov(Reg::r11, Reg::rdx);
                CopyWithReference(e, Cell(Reg::r11, 0), Cell(kMemory, value.cell), value.integer);
                break;
            case CValueAt::Cell:
                e.Mov64Imm(Cell(Reg::rdx, 0), kInteger);
                e.Mov32(Reg::rax, Payload(kTop, value.position));
                e.Mov(Payload(Reg::rdx, 0), Reg::rax);
                break;
            }
        }
        for (int32_t n = 0; n < k + 3; ++n)
            Release(Pop());
    }

    void Unary(Opcode op) {
        const CValueAt v = Slot(Depth() - 1);
        if (v.kind == CValueAt::Constant) {
            const int32_t n = v.constant;
            Pop();
            CValueAt result;
            result.kind = CValueAt::Constant;
            result.constant = op == Opcode::Not ? (n == 0) : static_cast<int32_t>(0u - uint32_t(n));
            Push(result);
            return;
        }
        Fetch(v, Reg::rax);
        Release(Pop());
        CValueAt result;
        result.kind = CValueAt::Register;
        result.reg = Allocate();
        if (op == Opcode::Not) {
            e.Test32(Reg::rax, Reg::rax);
            e.Setcc(Cond::e, Reg::rax);
            e.Movzx8(result.reg, Reg::rax);
        } else {
            e.Neg32(Reg::rax);
            e.Mov32(result.reg, Reg::rax);
        }
        Push(result);
    }

    void Binary(Opcode op) {
        const CValueAt right = Slot(Depth() - 1);
        const CValueAt left = Slot(Depth() - 2);
        // Every check first: a bail finds nothing changed.
        Fetch(left, Reg::rax);
        if (op == Opcode::Div) {
            Fetch(right, Reg::r11);
            e.Test32(Reg::r11, Reg::r11);
            Bail(Cond::e); // division by zero: the interpreter raises the situation
            e.Cmp32(Reg::r11, -1);
            Bail(Cond::e);
        } else if (right.kind != CValueAt::Constant) {
            Fetch(right, Reg::r11);
        }
        const bool constant = right.kind == CValueAt::Constant;
        switch (op) {
        case Opcode::Add:
            constant ? e.Add32(Reg::rax, right.constant) : e.Add32(Reg::rax, Reg::r11);
            break;
        case Opcode::Sub:
            constant ? e.Sub32(Reg::rax, right.constant) : e.Sub32(Reg::rax, Reg::r11);
            break;
        case Opcode::Mul:
            if (constant)
                e.MovImm32(Reg::r11, static_cast<uint32_t>(right.constant));
            e.Imul32(Reg::rax, Reg::r11);
            break;
        case Opcode::Div:
            e.Cdq();
            e.Idiv32(Reg::r11);
            break;
        case Opcode::And:
        case Opcode::Or:
            if (constant)
                e.MovImm32(Reg::r11, static_cast<uint32_t>(right.constant));
            e.Test32(Reg::rax, Reg::rax);
            e.Setcc(Cond::ne, Reg::rax);
            e.Test32(Reg::r11, Reg::r11);
            e.Setcc(Cond::ne, Reg::rdx);
            op == Opcode::And ? e.And32(Reg::rax, Reg::rdx) : e.Or32(Reg::rax, Reg::rdx);
            e.Movzx8(Reg::rax, Reg::rax);
            break;
        default: // the comparisons
            constant ? e.Cmp32(Reg::rax, right.constant) : e.Cmp32(Reg::rax, Reg::r11);
            e.Setcc(Holds(op), Reg::rax);
            e.Movzx8(Reg::rax, Reg::rax);
            break;
        }
        Release(Pop());
        Release(Pop());
        CValueAt result;
        result.kind = CValueAt::Register;
        result.reg = Allocate();
        e.Mov32(result.reg, Reg::rax);
        Push(result);
    }

    CX64Emitter& e;
    const CVMCommand* code;
    const CRuns& runs;
    int32_t end;
    std::vector<CBail>& bails;
    std::vector<CValueAt> stack; // positions base, base + 1, ...
    int32_t base = 0;
    int uses[16] = {};
    std::map<int32_t, CValueAt>
        cellValues;                 // memory cells whose integer a register or constant holds
    std::set<int32_t> cellIntegers; // memory cells known to hold an integer
    int32_t command = 0;
    std::vector<CValueAt> snapshot;
    int32_t snapshotDepth = 0;
};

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
    // A return: to its label without looking at the state. A call or a return cannot repeat by
    // itself (the stack would run out); every loop passes a jump, which looks.
    const size_t returnTo = e.Size();
    e.Cmp32(Reg::rax, count);
    e.JccTo(Cond::ae, outside);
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
        if (values == 1) {                                   // not empty: one comparison
            e.Cmp(kTop, kStack);
            slow(Cond::e, i);
            return;
        }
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

    const CRuns runs = FindRuns(code, count);
    const std::vector<int32_t>& runEnd = runs.end;
    std::vector<CFixup> runEntries; // the first command of a run enters it
    std::vector<size_t> starts(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        starts[static_cast<size_t>(i)] = e.Size();
        if (runEnd[static_cast<size_t>(i)] > i)
            runEntries.push_back({e.Jmp(), i}); // the command's own code follows, for when not
        const CVMCommand& c = code[i];
        const CValue& operand = c.operand;
        const ValueType tag = operand.GetType();
        const bool label = tag == ValueType::Label && InRange(operand, count);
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
                StoreConstant(e, kTop, 0, operand);
                e.Add(kTop, kCell);
                continue;
            }
            break;
        case Opcode::Store:
            if (cell) {
                stackHolds(i, 1);
                e.Cmp32(Cell(kMemory, operand.Number()), kArray);
                slow(Cond::e, i);
                e.Sub(kTop, kCell);
                copyCell(Cell(kMemory, operand.Number()), Cell(kTop, 0), Reg::rax, Reg::rdx);
                setTag(Cell(kTop, 0), kEmpty32); // moved out
                continue;
            }
            if (tag == ValueType::Parameter) {
                stackHolds(i, 1);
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
                stackHolds(i, 1);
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
            stackHolds(i, 1);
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
            stackHolds(i, 1);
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
                stackHolds(i, 1);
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
            if (tag == ValueType::Function && InRange(operand, count)) {
                e.Lea(Reg::rax, Cell(kTop, 1)); // both pushes fit
                e.Cmp(Reg::rax, kLimit);
                slow(Cond::ae, i);
                stackHolds(i, 1); // the argument count below them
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
                toCommand.push_back({e.Jmp(), operand.Number()}); // no look at the state: see above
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
        case Opcode::Ret: {
            // The count on the stack is the routine's own (the operand) unless something is
            // amiss: then the slow way. The result goes where the first argument was.
            const int32_t n = ReturnCount(c);
            if (n < 0) {
                generic(i);
                continue;
            }
            stackHolds(i, 4 + n);
            ReturnChecks(e, 0, n, [&](Cond failing) { slow(failing, i); });
            copyCell(Cell(kTop, -4 - n), Cell(kTop, -1), Reg::rsi, Reg::rdi);
            ReturnJump(e, 0, n, i, returnTo);
            continue;
        }
        case Opcode::LoadArr:
            stackHolds(i, 1);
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
            e.Cmp32(Cell(kTop, -2), kArray); // an array goes into the array: it says so
            {
                const size_t notArray = e.Jcc(Cond::ne);
                e.Mov(Reg::rcx, Payload(kTop, -1));
                e.Mov32Imm(At(Reg::rcx, static_cast<int32_t>(CVMArray::HoldsArraysOffset())), 1);
                e.Patch(notArray, e.Size());
            }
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

    // The runs, each entered at its first command; their values in registers.
    std::vector<CRunEmitter::CBail> bails;
    std::vector<size_t> entries = starts; // where a jump to a command goes: its run, if it has one
    for (const CFixup& entry : runEntries) {
        e.Patch(entry.at, e.Size());
        const int32_t first = entry.command;
        entries[static_cast<size_t>(first)] = e.Size();
        const int32_t end = runEnd[static_cast<size_t>(first)];
        const CRunShape shape = ShapeOf(runs, first, end);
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
        CRunEmitter run(e, code, runs, end, bails);
        for (int32_t i = first; i < end; ++i) {
            const CVMCommand& c = code[i];
            if (c.opcode == Opcode::Jump || c.opcode == Opcode::Cond) {
                const bool conditional = c.opcode == Opcode::Cond;
                const CRunEmitter::CCondition condition = run.Terminate(i, conditional);
                if (condition == CRunEmitter::CCondition::Dynamic)
                    toCommand.push_back({e.Jcc(Cond::e), i + 1}); // rax held the condition
                if (condition == CRunEmitter::CCondition::Never)
                    toCommand.push_back({e.Jmp(), i + 1});
                else
                    jumpTo(i, c.operand.Number());
            } else if (c.opcode == Opcode::Ret) {
                run.Return(i, ReturnCount(c), returnTo);
            } else {
                run.Command(i);
            }
        }
        const Opcode last = code[end - 1].opcode;
        if (last != Opcode::Jump && last != Opcode::Cond && last != Opcode::Ret) {
            run.Leave();
            toCommand.push_back({e.Jmp(), end});
        }
    }
    for (const CRunEmitter::CBail& b : bails) { // a command of a run handed to the interpreter
        e.Patch(b.at, e.Size());
        CRunEmitter::Materialize(e, b.values);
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
        e.Patch(f.at, entries[static_cast<size_t>(f.command)]);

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
        addresses[static_cast<size_t>(i)] = memory + entries[static_cast<size_t>(i)];
    entry = reinterpret_cast<Entry>(memory);
    (void)context;
    return true;
}
