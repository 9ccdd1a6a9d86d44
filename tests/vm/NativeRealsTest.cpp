// Reals on the native code's fast paths, in both of its tiers: every operation on every pair of
// operands ends alike on the three engines (results to the bit, as their display texts show
// them, NaN, infinities and -0.0 included; mismatched tags and division by zero alike).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EngineOutcome.h"
#include "support/ProgramBuilder.h"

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

// a op b straight from constants, and again from variables; -a and -b; a op b once more from
// -(-a) and -(-b), which a run holds in registers; the results into cells 0 to 3 and 6.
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
        C(Opcode::Load, Ref(4)),
        C(Opcode::Neg),
        C(Opcode::Neg),
        C(Opcode::Load, Ref(5)),
        C(Opcode::Neg),
        C(Opcode::Neg),
        C(op),
        C(Opcode::Store, Ref(6)),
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

// Shapes of code around the operations that put the values where the runs keep them: below a
// run's entry (tags seen only at run time), in SSE registers past the eight the runs have, copied,
// stored and loaded again, in array elements, a routine's result.
using Shape = Code (*)(const CValue& a, const CValue& b);

Code Pushed(const CValue& v) {
    return {C(Opcode::Push, v)};
}

const Shape kShapes[] = {
    // a + b, a < b, -a begun past a jump, so that the run starts with both below its entry
    [](const CValue& a, const CValue& b) {
        Code code = Pushed(a) + Pushed(b) + Pushed(a) + Pushed(b) + Pushed(a);
        code.push_back(C(Opcode::Jump, Lab(static_cast<int32_t>(code.size()) + 1)));
        return code + Code{C(Opcode::Neg),  C(Opcode::Store, Ref(2)),
                           C(Opcode::Less), C(Opcode::Store, Ref(1)),
                           C(Opcode::Div),  C(Opcode::Store, Ref(0)),
                           C(Opcode::End)};
    },
    // ten negated variables live at once, then summed
    [](const CValue& a, const CValue& b) {
        CProgram p;
        for (int32_t m = 0; m < 10; ++m)
            p << Assign(10 + m, Pushed(m % 2 ? a : b));
        Code sum;
        for (int32_t m = 0; m < 10; ++m)
            sum = sum + Var(10 + m) + Code{C(Opcode::Neg)};
        for (int32_t m = 0; m < 9; ++m)
            sum.push_back(C(m % 3 ? Opcode::Add : Opcode::Mul));
        p << Assign(0, sum);
        return p.End();
    },
    // x := a * b; y := x - a (x read back from its register); x doubled; into an array and out
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(4, Pushed(a)) << Assign(5, Pushed(b)) << Assign(6, NewArray(2))
          << Assign(0, Binary(Var(4), Opcode::Mul, Var(5)))
          << Assign(1, Binary(Var(0), Opcode::Sub, Var(4)))
          << Assign(2, Var(0) + Code{C(Opcode::Double), C(Opcode::Add)})
          << SetElement(6, Int(0), Binary(Var(4), Opcode::Add, Var(5)))
          << SetElement(6, Int(1), Var(0))
          << Assign(3, Binary(Element(6, Int(0)), Opcode::Sub, Element(6, Int(1))));
        return p.End();
    },
    // a / b under a handler of the division by zero, which goes on after it either way
    [](const CValue& a, const CValue& b) {
        return Code{C(Opcode::Push, Sit(0)),  C(Opcode::Handle, Lab(7)),
                    C(Opcode::Push, a),       C(Opcode::Push, b),
                    C(Opcode::Div),           C(Opcode::Store, Ref(0)),
                    C(Opcode::StopHandle),    C(Opcode::Push, I(5)),
                    C(Opcode::Store, Ref(1)), C(Opcode::End)};
    },
    // elements: a and b into an array, read back where an operation takes them with a real or
    // with each other
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(6, NewArray(3)) << SetElement(6, Int(0), Pushed(a))
          << SetElement(6, Int(1), Pushed(b)) << SetElement(6, Int(2), Pushed(R(0.5)))
          << Assign(0, Binary(Element(6, Int(0)), Opcode::Mul, Element(6, Int(1))))
          << Assign(1, Binary(Element(6, Int(1)), Opcode::Add, Pushed(R(2.0))))
          << Assign(2, Binary(Pushed(R(2.0)), Opcode::Less, Element(6, Int(0))))
          << Assign(3, Binary(Element(6, Int(2)), Opcode::Sub, Element(6, Int(0))));
        return p.End();
    },
    // variables that hold an integer and a real in turn, read by a run that begins past a jump
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(4, Int(7)) << Assign(5, Pushed(b))
          << Assign(0, Binary(Var(4), Opcode::Mul, Int(2))) << Assign(4, Pushed(a))
          << Assign(5, Pushed(R(1.0))) << Assign(6, Pushed(R(-4.0)));
        p << Code{C(Opcode::Jump, Lab(p.Here() + 1))}
          << Assign(1, Binary(Var(4), Opcode::Sub, Var(5)))
          << Assign(2, Binary(Var(6), Opcode::Ge, Var(4)))
          << Assign(3, Binary(Var(5), Opcode::Div, Var(6)));
        return p.End();
    },
    // a routine of two parameters with a real constant: (p * q + 1.0) / q
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Pushed(a) << Pushed(b) << Int(2)
          << Code{C(Opcode::Call, Fn(6)), C(Opcode::Store, Ref(0)), C(Opcode::End),
                  C(Opcode::Assert, I(2))}
          << Binary(Binary(Code{C(Opcode::Load, Par(0)), C(Opcode::Load, Par(1))} +
                               Code{C(Opcode::Mul)},
                           Opcode::Add, Pushed(R(1.0))),
                    Opcode::Div, Code{C(Opcode::Load, Par(1))})
          << Code{C(Opcode::Ret, I(2))};
        return p.End();
    },
    // a routine returns -a + b from its variables
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(4, Pushed(a)) << Assign(5, Pushed(b)) << Int(0)
          << Code{C(Opcode::Call, Fn(8)), C(Opcode::Store, Ref(0)), C(Opcode::End),
                  C(Opcode::Assert, I(0))}
          << Binary(Var(4) + Code{C(Opcode::Neg)}, Opcode::Add, Var(5))
          << Code{C(Opcode::Ret, I(0))};
        return p.End();
    },
    // a routine returns its parameter a times b: an integer b makes the run take the parameter
    // for an integer, which it checks
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Pushed(a) << Int(1)
          << Code{C(Opcode::Call, Fn(5)), C(Opcode::Store, Ref(0)), C(Opcode::End),
                  C(Opcode::Assert, I(1))}
          << Binary(Code{C(Opcode::Load, Par(0))}, Opcode::Mul, Pushed(b))
          << Code{C(Opcode::Ret, I(1))};
        return p.End();
    },
    // variables guessed real (a real is stored there) that hold what a routine returns, an
    // integer too: the guess is checked where a run reads them
    [](const CValue& a, const CValue& b) {
        const auto returned = [](const CValue& v) {
            return Pushed(v) + Int(1) + Code{C(Opcode::Call, Fn(1))};
        };
        CProgram p;
        p << Code{C(Opcode::Jump, Lab(4)), C(Opcode::Assert, I(1)), C(Opcode::Load, Par(0)),
                  C(Opcode::Ret, I(1))}
          << Assign(4, Pushed(R(1.0))) << Assign(5, Pushed(R(1.0))) << Assign(4, returned(a))
          << Assign(5, returned(b));
        p << Code{C(Opcode::Jump, Lab(p.Here() + 1))}
          << Assign(0, Binary(Var(4), Opcode::Add, Var(5)))
          << Assign(1, Binary(Var(5), Opcode::Less, Var(4)))
          << Assign(2, Var(4) + Code{C(Opcode::Neg)})
          << Assign(3, Binary(Var(4), Opcode::Mul, Pushed(R(2.0))));
        return p.End();
    },
    // x := -a; ten values held at once, then stored from the top: the first ones were spilled
    // to their cells, where their tags must be what the values are, and x's register was given
    // up; then -x from its cell
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(4, Pushed(a)) << Assign(5, Pushed(b));
        p << Code{C(Opcode::Jump, Lab(p.Here() + 1))} << Assign(6, Var(4) + Code{C(Opcode::Neg)});
        Code values;
        for (int32_t m = 0; m < 10; ++m)
            values = values + Var(4 + m % 2) + Code{C(Opcode::Neg)};
        for (int32_t m = 0; m < 10; ++m)
            values.push_back(C(Opcode::Store, Ref(10 + m)));
        p << values << Assign(7, Var(6) + Code{C(Opcode::Neg)});
        return p.End();
    },
    // b stored over a through the parameter that reaches a's stack cell, then negated: what the
    // run knew of a goes
    [](const CValue& a, const CValue& b) {
        return Pushed(a) + Pushed(b) +
               Code{C(Opcode::Store, Par(0)), C(Opcode::Neg), C(Opcode::Store, Ref(0)),
                    C(Opcode::End)};
    },
    // a comparison of two values below a run's entry, its result left on the stack as the run
    // leaves it
    [](const CValue& a, const CValue& b) {
        return Pushed(a) + Pushed(b) +
               Code{C(Opcode::Jump, Lab(3)), C(Opcode::Greater), C(Opcode::Jump, Lab(5)),
                    C(Opcode::End)};
    },
    // x := 1, then x := y, y set before the run begins, so that the run knows nothing of its
    // tag: what it knew of x goes with the store, and x + 1 and x * b look at x again
    [](const CValue& a, const CValue& b) {
        CProgram p;
        p << Assign(5, Pushed(a));
        p << Code{C(Opcode::Jump, Lab(p.Here() + 1))} << Assign(4, Int(1)) << Assign(4, Var(5))
          << Assign(0, Binary(Var(4), Opcode::Add, Int(1)))
          << Assign(1, Binary(Var(4), Opcode::Mul, Pushed(b)));
        return p.End();
    },
};

TEST(NativeReals, ValuesWhereverTheRunsKeepThem) {
    for (const Shape shape : kShapes)
        for (const CValue& a : kOperands)
            for (const CValue& b : kOperands)
                for (const bool targets : {false, true}) {
                    SCOPED_TRACE(a.ToString() + ", " + b.ToString() +
                                 (targets ? " by templates" : " in runs"));
                    const Code code = shape(a, b);
                    const auto o = RunOnEngines(targets ? EveryCommandATarget(code) : code);
                    EXPECT_EQ(o[1], o[0]);
                    EXPECT_EQ(o[2], o[0]);
                }
}

} // namespace
