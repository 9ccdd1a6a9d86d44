// The code of the straight runs, with their integers in general registers and their reals (Real64)
// in SSE ones. Positions count from the run's entry top (p = 0 is the first free cell); the top
// register stays there until the run ends. A value is a constant, a number in a register, a
// variable's value not yet copied, or in its stack cell; cells are written only where the stack
// must be real: at a bail, before a jump, at the run's end. What the run does not know of a
// value's tag it either guesses (checked, a bail when wrong: CCellKinds) or looks at as the code
// runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "CCellKinds.h"
#include "CCheckFailure.h"
#include "CNativeStubs.h"
#include "CStraightRuns.h"
#include "CX64Emitter.h"
#include "NativeReals.h"
#include "vm/CSystemFunction.h"
#include "vm/CVMCommand.h"

namespace native {

class CLoopBlocks;

// A memory cell that a loop holds apart (CLoopEmitter): in a register of its own through the
// loop (`homed`), else only with its tag known, looked at once, at the loop's entry.
struct CLoopCell {
    int32_t cell = 0;
    bool real = false; // a Real64, else an Integer
    bool stored =
        false; // the loop stores into it: its register goes back to it when control leaves
    bool homed = false;
    Reg reg = Reg::rax;
    Xmm xmm = Xmm::xmm0;
};

// An array that a loop indexes through a cell it never stores into: its elements and its
// dimensions in registers of their own through the loop, its tag and its count of dimensions
// looked at once, at the entry.
struct CLoopArray {
    int32_t cell = 0;
    int32_t count = 0; // of indices
    Reg elements = Reg::rax, dims = Reg::rax;
};

// Where the code of a run is entered: the jump before its first command's own code.
struct CRunEntry {
    size_t jump;
    int32_t first;
};

class CRunEmitter final : private CCheckFailure {
public:
    struct CValueAt {
        // In its stack cell; an integer constant; an integer in a register; the value of a
        // memory cell, not yet copied (while the run does not store into that cell); a Real64
        // in an SSE register; or the truth value of a comparison not yet made, which the
        // conditional jump that reads it makes (its operands in `reg`/`xmm` and `other`).
        enum Kind { Cell, Constant, Register, CellCopy, RealRegister, Comparison } kind = Cell;
        // What the run knows of the tag of a value in a cell (its stack cell, or the variable's of
        // a CellCopy); the other kinds say it themselves.
        enum class Tag { Unknown, Integer, Real64 } tag = Tag::Unknown;
        int32_t constant = 0;
        Reg reg = Reg::rax;
        Xmm xmm = Xmm::xmm0;
        int32_t cell = 0; // of a CellCopy
        int32_t position = 0;
        // A Comparison: its second operand (a register, an SSE register or an integer constant
        // in `constant`), and the condition under which it holds.
        enum class Other { Register, RealRegister, Constant } other = Other::Constant;
        Reg otherReg = Reg::rax;
        Xmm otherXmm = Xmm::xmm0;
        ::Cond holds = ::Cond::e;
        bool realComparison = false;

        // The tag as the kind or the knowledge says it.
        Tag Known() const {
            switch (kind) {
            case Constant:
            case Comparison:
            case Register: return Tag::Integer;
            case RealRegister: return Tag::Real64;
            default: return tag;
            }
        }
        bool IsInteger() const { return Known() == Tag::Integer; }
        bool IsReal() const { return Known() == Tag::Real64; }
        // In its stack cell with a tag that only the running code sees.
        bool IsUnknownCell() const { return kind == Cell && tag == Tag::Unknown; }
    };
    // A command of the run handed to the interpreter: the run's values written to their cells
    // first.
    struct CBail {
        size_t at;
        int32_t command, depth;
        std::vector<CValueAt> values; // before the command, to be written to their cells
        bool divisionByZero = false;  // to the command's division by zero, not its slow path
        std::vector<CLoopCell> cells; // a loop's cells whose registers go back to them
        bool loop = false;            // of a loop's block: the registers go back first
    };

    // A run from `first`, or, with `loop`, the block of a loop from `first` to `end`.
    CRunEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                const CStraightRuns& runs, const CCellKinds& kinds, int32_t first,
                std::vector<CBail>& bails, CLoopBlocks* loop = nullptr, int32_t end = -1);

    // The run's code, after the checks of room on the stack that every command of it would make
    // (to `ownCode`, the first command's own code, when they fail).
    void Emit(size_t ownCode);
    // A block of a loop: the loop's entry has made those checks, and the block ends with the
    // stack as the loop found it; control goes on to the next block, or by the loop's jumps.
    void EmitBlock();
    static void EmitBail(CX64Emitter& e, CNativeStubs& stubs, const CBail& bail);
    // The loop's stored cells written back from their registers, the limit register restored.
    static void WriteBack(CX64Emitter& e, CNativeStubs& stubs, const std::vector<CLoopCell>& cells);

private:
    void Command(int32_t i);

    // One method per command a run may hold.
    void Push(const CValue& value);
    void Load(const CValue& operand);
    void Store(const CValue& operand);
    void Jump(int32_t i);
    void Cond(int32_t i);
    void Ret(int32_t i);
    void Double();
    void Assert(int32_t n);
    void LoadArr(int32_t i, int32_t k);
    void StoreArr(int32_t k);
    void Unary(Opcode op);
    void Binary(Opcode op);
    // Binary on two reals, wherever they are; on two values in their cells of tags seen only
    // when the code runs (two integers or two Real64s), the result in the left one's cell.
    void RealBinary(Opcode op);
    void DynamicBinary(Opcode op);
    void RealNeg();
    // The calls a run holds (CInlineCall).
    void InlineCall(const CVMCommand& c);
    void Remainder();
    void ToReal();
    void OfNumber(const CSystemFunction& f);
    // The number v as a Real64 in `to`: an integer converted, a Real64 as it is; in a cell of a
    // tag seen only as the code runs, either, or the command bails.
    void NumberInto(const CValueAt& v, Xmm to);
    // Around a call of a function: the registers that hold the run's values and that the call
    // may change, kept on the native stack.
    struct CKept {
        std::vector<Reg> regs;
        std::vector<Xmm> xmms;
        int32_t bytes = 0;
    };
    CKept KeepLive();
    void RestoreLive(const CKept& kept);
    // The two operands popped, the integer in `from` pushed in a register.
    void PushInteger(Reg from);
    // The `operands` popped, the real in kLeft pushed in a register.
    void PushReal(int32_t operands);

    // The command's own pieces.
    void LoadCell(int32_t m);
    // A cell the loop holds in a register, or null.
    const CLoopCell* Homed(int32_t m) const;
    void StoreHome(const CLoopCell& home);
    void LoadParameter(int32_t index);
    void StoreCell(int32_t m);
    // A value of any tag, an array too, from its stack cell into memory cell m.
    void StoreAnyValue(int32_t m);
    void StoreParameter(int32_t index);
    void Drop();
    // The value a conditional jump pops, tested: whether it jumps is known, or in the flags.
    enum class CCondition { Dynamic, Always, Never };
    struct CTest {
        CCondition how = CCondition::Dynamic;
        ::Cond jumpIf = ::Cond::ne; // Dynamic: the condition under which the jump is taken
    };
    CTest PopCondition();
    // Whether the truth value the comparison command i pushes goes straight to a conditional
    // jump (through Not, perhaps): then it stays a Comparison.
    bool FeedsCondition(int32_t i) const;
    void PendingComparison(Opcode op, bool real);
    // The comparison made: the flags hold its condition, which is returned.
    ::Cond MakeComparison(const CValueAt& v);
    // Where an operation's integer (or Real64) result goes: the left operand's own register if
    // nothing else holds it, the register of the cell the next command stores it into when that
    // is safe (`mayFail`: the operation may bail after writing it, so never), or a free one.
    Reg Destination(const CValueAt& left, const CValueAt& right, bool mayFail);
    Xmm RealDestination(const CValueAt& left, const CValueAt& right, bool mayFail);
    // The homed cell of the store that follows the current command, or null.
    const CLoopCell* StoreNext() const;
    // The result of an operation pushed where it already is, its operands popped.
    void PushResult(CValueAt::Kind kind, Reg reg, Xmm xmm);
    // rdx = the element that the k indices below the count select in the array of memory cell
    // m; `indicesEnd` is the position after the last index.
    void Element(Mem arrayCell, int32_t k, int32_t indicesEnd);
    // The same in an array the loop holds in registers, or null when it holds none for `array`.
    const CLoopArray* Hoisted(const CValueAt& array, int32_t k) const;
    void HoistedElement(const CLoopArray& a, int32_t k, int32_t indicesEnd);
    // rdx = the offset in bytes of the element the k indices below the count select in an
    // array of those dimensions, every index checked against its own.
    void ElementAt(Reg dims, int32_t k, int32_t indicesEnd);
    CValueAt::Kind HeldAs(int32_t i, int32_t p, CCellKinds::Guess guess, CValueAt::Kind unknown);
    // What an indexing's array's elements are guessed to be, and the stack's reference to one
    // dropped after the indexing.
    CCellKinds::Guess ElementsGuess(const CValueAt& array) const;
    void DropArray(Mem cell);

    // The values and their registers.
    int32_t Depth() const { return base + static_cast<int32_t>(stack.size()); }
    void Prepare(int32_t i);
    // The command bails when `c` holds after the check just emitted, or whatever holds.
    void BailIf(::Cond c);
    void BailAlways();
    void If(::Cond c) override { BailIf(c); } // the checks the tiers share fail so
    std::vector<CValueAt> Virtual() const;
    int FreeRegisters() const;
    int FreeRealRegisters() const;
    Reg Allocate();
    Xmm AllocateReal();
    Reg Temporary();
    void Forget(const CValueAt& v);
    void Share(const CValueAt& v);
    CValueAt& Slot(int32_t p);
    CValueAt Pop();
    void PushValue(CValueAt v);
    void Fetch(const CValueAt& v, Reg to);
    // Its Real64 as an operand (a value in a cell must be one, or the command bails), or in `to`.
    CRealOperand RealOperandOf(const CValueAt& v);
    void FetchReal(const CValueAt& v, Xmm to);
    bool TakesReals(const CValueAt& left, const CValueAt& right) const;
    bool SeenAtRunTime(const CValueAt& left, const CValueAt& right) const;
    // The cell of a value in one, its tag checked to be `tag` (kInteger or kReal64) unless known.
    Mem CheckedCell(const CValueAt& v, int32_t tag);
    // What the run knows of memory cell m's tag: learnt by a check, which its copies on the stack
    // learn too, or set by a store.
    CValueAt::Tag TagOf(int32_t m) const;
    void Learn(int32_t m, CValueAt::Tag tag);
    void Know(int32_t m, CValueAt::Tag tag);
    // The cell gets a value the run does not hold: the registers' copies of it are forgotten.
    void ForgetCellValue(int32_t m);
    void CopyOut(int32_t m);
    // A value into its stack cell, the registers it held given up; every value so.
    void Spill(CValueAt& v);
    void SpillAll();
    void Leave();
    // The cell that holds a value in one: its stack cell, or the variable's of a CellCopy.
    static Mem CellOf(const CValueAt& v);
    // The value into the cell `to`, through a and b: a constant or a register with its tag, a
    // variable's value copied (an array with a reference more), one in its stack cell moved as it
    // is (the caller empties the stack cell it moves out of).
    static void Write(CX64Emitter& e, const CValueAt& v, Mem to, Reg a = Reg::rax,
                      Reg b = Reg::rdx);
    // The values not in their cells into them.
    static void Materialize(CX64Emitter& e, const std::vector<CValueAt>& values);
    // A value from `from` into `to` through a and b, an array (unless its tag is known) with a
    // reference more.
    static void CopyValue(CX64Emitter& e, Mem to, Mem from, bool tagKnown, Reg a, Reg b);

    // The SSE registers a run keeps for the commands' own use, beside rax, rdx and r11.
    static constexpr Xmm kLeft = Xmm::xmm14, kScratch = Xmm::xmm15;

    CX64Emitter& e;
    CNativeStubs& stubs;
    const CVMCommand* code;
    const CStraightRuns& runs;
    const CCellKinds& kinds;
    CLoopBlocks* const loop;
    const int32_t first, end;
    const bool realRun; // works with reals: its parameters are taken as reals
    std::vector<CBail>& bails;
    std::vector<CValueAt> stack; // positions base, base + 1, ...
    int32_t base = 0;
    int uses[16] = {};
    int realUses[16] = {};
    std::map<int32_t, CValueAt> cellValues;    // memory cells whose integer a register or constant
                                               // holds
    std::map<int32_t, CValueAt::Tag> cellTags; // memory cells whose tag the run knows
    int32_t command = 0;
    std::vector<CValueAt> snapshot;
    int32_t snapshotDepth = 0;
    // Where a zero divisor goes: a bail to the command's division by zero.
    std::vector<CLoopCell> writeBack; // the loop's stored cells in registers, for the bails
    CFailureTo zero{[this](::Cond c) {
        bails.push_back(
            {e.Jcc(c), command, snapshotDepth, snapshot, true, writeBack, loop != nullptr});
    }};
};

// Emits the comparison of a Comparison value; returns the condition under which it holds.
::Cond EmitComparison(CX64Emitter& e, const CRunEmitter::CValueAt& v);

// Emits every run; the entries of the runs' first commands become the runs. Their bails are
// kept for EmitBails, after the loops.
void EmitRuns(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
              const CStraightRuns& runs, const CCellKinds& kinds,
              const std::vector<CRunEntry>& runEntries, std::vector<size_t>& entries,
              std::vector<CRunEmitter::CBail>& bails);
void EmitBails(CX64Emitter& e, CNativeStubs& stubs, const std::vector<CRunEmitter::CBail>& bails);

// What the blocks of a loop need of it (CLoopEmitter): its cells, and where its jumps go.
class CLoopBlocks {
public:
    virtual const std::vector<CLoopCell>& Cells() const = 0;
    virtual const std::vector<CLoopArray>& Arrays() const = 0;
    // A jump of command `from` to `target`, taken when `c` holds after the instruction just
    // emitted (always without one): within the loop, or out of it.
    virtual void Branch(int32_t from, int32_t target, std::optional<Cond> c) = 0;
    // Control goes on from `from` to the command after it.
    virtual void FallThrough(int32_t from) = 0;

protected:
    ~CLoopBlocks() = default;
};

} // namespace native
