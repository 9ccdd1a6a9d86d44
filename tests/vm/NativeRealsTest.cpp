// Reals on the native code's fast paths, in both of its tiers: every operation on every pair of
// operands ends alike on the three engines (results to the bit, as their display texts show
// them, NaN, infinities and -0.0 included; mismatched tags and division by zero alike).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EngineOutcome.h"

using namespace assembly;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const CValue kOperands[] = {
    I(3),     I(0),    R(1.5),   R(-2.25), R(0.0),   R(-0.0), R(kInf),
    R(-kInf), R(kNaN), R(1e300), F(2.5f),  F(-0.0f), F(0.0f), F(static_cast<float>(kNaN)),
    E(),
};

const Opcode kBinary[] = {Opcode::Add,   Opcode::Sub, Opcode::Mul,  Opcode::Div,
                          Opcode::Le,    Opcode::Ge,  Opcode::Less, Opcode::Greater,
                          Opcode::Equal, Opcode::Ne,  Opcode::And,  Opcode::Or};

// a op b straight from constants, and again from variables; -a and -b; the results into cells
// 0 to 3.
std::vector<CVMCommand> Operation(const CValue& a, const CValue& b, Opcode op) {
    return {
        C(Opcode::Push, a),
        C(Opcode::Push, b),
        C(op),
        C(Opcode::Store, Ref(0)),
        C(Opcode::Push, a),
        C(Opcode::Store, Ref(4)),
        C(Opcode::Push, b),
        C(Opcode::Store, Ref(5)),
        C(Opcode::Load, Ref(4)),
        C(Opcode::Load, Ref(5)),
        C(op),
        C(Opcode::Store, Ref(1)),
        C(Opcode::Load, Ref(4)),
        C(Opcode::Neg),
        C(Opcode::Store, Ref(2)),
        C(Opcode::Push, b),
        C(Opcode::Neg),
        C(Opcode::Store, Ref(3)),
        C(Opcode::End),
    };
}

TEST(NativeReals, EveryOperationOnEveryPairAsTheInterpreter) {
    for (const CValue& a : kOperands)
        for (const CValue& b : kOperands)
            for (const Opcode op : kBinary)
                for (const bool targets : {false, true}) {
                    SCOPED_TRACE(a.ToString() + " " + CVMCommand(op, E(), 0).GetName() + " " +
                                 b.ToString() + (targets ? " by templates" : " in runs"));
                    const std::vector<CVMCommand> code = Operation(a, b, op);
                    const auto o = RunOnEngines(targets ? EveryCommandATarget(code) : code);
                    EXPECT_EQ(o[1], o[0]);
                    EXPECT_EQ(o[2], o[0]);
                }
}

} // namespace
