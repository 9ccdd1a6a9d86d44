// The stack effects of the opcode table against the interpreter: a command changes the depth of
// the stack as its row says, and refuses to run with one value fewer below it than it reads. The
// native code checks room on the stack, and lays out its runs, by those rows.
#include <gtest/gtest.h>

#include <ostream>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

using namespace assembly;

namespace {

using CPushes = std::vector<CVMCommand>; // the commands that push one value

CPushes Value(const CValue& v) {
    return {C(Opcode::Push, v)};
}
CPushes Array(int32_t size) {
    return {C(Opcode::Push, I(size)), C(Opcode::Push, I(1)), C(Opcode::Call, Sys(&SysNewArray))};
}

struct CEffectCase {
    Opcode opcode;
    CValue operand;
    std::vector<CPushes> below; // the values the command reads, the bottom first
};

void PrintTo(const CEffectCase& c, std::ostream* out) {
    *out << OpcodeName(static_cast<int32_t>(c.opcode));
}

const CEffectCase kCases[] = {
    {Opcode::End, E(), {}},
    {Opcode::Push, I(1), {}},
    {Opcode::Load, Ref(0), {}},
    {Opcode::Store, Ref(0), {Value(I(1))}},
    {Opcode::Jump, Lab(0), {}},
    {Opcode::Cond, Lab(0), {Value(I(1))}},
    // an argument, the count, the frame base, the return label, the result
    {Opcode::Ret, I(1), {Value(I(7)), Value(I(1)), Value(I(0)), Value(Lab(0)), Value(I(9))}},
    {Opcode::Handle, Lab(0), {Value(Sit(1))}},
    {Opcode::StopHandle, E(), {Value(I(0)), Value(Lab(0)), Value(Sit(1))}},
    {Opcode::Double, E(), {Value(I(1))}},
    {Opcode::LoadArr, E(), {Value(I(1)), Value(I(1)), Array(4)}},
    {Opcode::StoreArr, E(), {Value(I(0)), Value(I(1)), Value(I(5)), Array(4)}},
    {Opcode::Assert, I(2), {Value(I(2)), Value(I(0)), Value(Lab(0))}},
    {Opcode::Add, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Sub, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Mul, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Div, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Neg, E(), {Value(I(6))}},
    {Opcode::Le, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Ge, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Less, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Greater, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Equal, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Ne, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::And, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Or, E(), {Value(I(6)), Value(I(3))}},
    {Opcode::Not, E(), {Value(I(6))}},
    {Opcode::Type, E(), {Value(I(6))}},
};

// A machine that has pushed `below` (from its `first` value on) and is about to execute the
// command.
struct CPrepared {
    CPrepared(const CEffectCase& c, size_t first) {
        std::vector<CVMCommand> code;
        for (size_t v = first; v < c.below.size(); ++v)
            code.insert(code.end(), c.below[v].begin(), c.below[v].end());
        const size_t steps = code.size();
        code.push_back(C(c.opcode, c.operand));
        code.push_back(C(Opcode::End));
        machine.InstallCode(code);
        for (size_t s = 0; s < steps; ++s)
            machine.Step();
    }
    int32_t Depth() const { return machine.GetStack().GetCount(); }

    CScriptedTerminal terminal;
    CVirtualMachine machine{terminal};
};

class StackEffects : public ::testing::TestWithParam<CEffectCase> {};

TEST_P(StackEffects, AreTheInterpreters) {
    const CEffectCase& c = GetParam();
    const CStackEffect& effect = StackEffect(c.opcode);
    CPrepared full(c, 0);
    const int32_t count =
        effect.countAt < 0 ? 0 : full.machine.GetStack().Peek(effect.countAt).AsInteger();
    const int32_t before = full.Depth();
    EXPECT_EQ(before, static_cast<int32_t>(c.below.size()));
    EXPECT_EQ(before, effect.reads + count);
    full.machine.Step();
    EXPECT_EQ(full.Depth() - before, effect.pushes - effect.pops - count);
    if (effect.reads > 0) {
        CPrepared fewer(c, 1);
        EXPECT_NE(ErrorOf([&] { fewer.machine.Step(); }), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Opcodes, StackEffects, ::testing::ValuesIn(kCases));

TEST(StackEffectsTable, CoversEveryCommandWhoseEffectIsFixed) {
    for (int32_t op = 0; op < kOpcodeCount; ++op) {
        const bool fixed = kStackEffects[op].pops >= 0;
        bool listed = false;
        for (const CEffectCase& c : kCases)
            listed = listed || static_cast<int32_t>(c.opcode) == op;
        EXPECT_EQ(listed, fixed) << OpcodeName(op);
    }
}

} // namespace
