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
#include <vector>

#include "CCellKinds.h"
#include "CCheckFailure.h"
#include "CNativeStubs.h"
#include "CStraightRuns.h"
#include "CX64Emitter.h"
#include "NativeReals.h"
#include "vm/CVMCommand.h"

namespace native {

// Where the code of a run is entered: the jump before its first command's own code.
struct CRunEntry {
    size_t jump;
    int32_t first;
};

// Emits every run, then the bails of all of them; the entries of the runs' first commands become
// the runs.
void EmitRuns(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
              const CStraightRuns& runs, const CCellKinds& kinds,
              const std::vector<CRunEntry>& runEntries, std::vector<size_t>& entries);

class CRunEmitter final : private CCheckFailure {
public:
    struct CValueAt {
        // In its stack cell; an integer constant; an integer in a register; the value of a
        // memory cell, not yet copied (while the run does not store into that cell); or a Real64
        // in an SSE register.
        enum Kind { Cell, Constant, Register, CellCopy, RealRegister } kind = Cell;
        // What the run knows of the tag of a value in a cell (its stack cell, or the variable's of
        // a CellCopy); the other kinds say it themselves.
        enum class Tag { Unknown, Integer, Real64 } tag = Tag::Unknown;
        int32_t constant = 0;
        Reg reg = Reg::rax;
        Xmm xmm = Xmm::xmm0;
        int32_t cell = 0; // of a CellCopy
        int32_t position = 0;

        // The tag as the kind or the knowledge says it.
        Tag Known() const {
            switch (kind) {
            case Constant:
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
    };

    CRunEmitter(CX64Emitter& e, CNativeStubs& stubs, const CVMCommand* code,
                const CStraightRuns& runs, const CCellKinds& kinds, int32_t first,
                std::vector<CBail>& bails);

    // The run's code, after the checks of room on the stack that every command of it would make
    // (to `ownCode`, the first command's own code, when they fail).
    void Emit(size_t ownCode);
    static void EmitBail(CX64Emitter& e, CNativeStubs& stubs, const CBail& bail);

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
    void Remainder();
    // The two operands popped, the integer in `from` pushed in a register.
    void PushInteger(Reg from);
    // The `operands` popped, the real in kLeft pushed in a register.
    void PushReal(int32_t operands);

    // The command's own pieces.
    void LoadCell(int32_t m);
    void LoadParameter(int32_t index);
    void StoreCell(int32_t m);
    // A value of any tag, an array too, from its stack cell into memory cell m.
    void StoreAnyValue(int32_t m);
    void StoreParameter(int32_t index);
    void Drop();
    // The value a conditional jump pops, tested: whether it jumps is known, or in the flags.
    enum class CCondition { Dynamic, Always, Never };
    CCondition PopCondition();
    // rdx = the element that the k indices below the count select in the array of memory cell
    // m; `indicesEnd` is the position after the last index.
    void Element(Mem arrayCell, int32_t k, int32_t indicesEnd);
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
    CFailureTo zero{[this](::Cond c) {
        bails.push_back({e.Jcc(c), command, snapshotDepth, snapshot, true});
    }};
};

} // namespace native
