// Arrays on the native code's fast paths: every program ends alike on the three engines, with the
// same arrays alive and the same reference counts.
#include <gtest/gtest.h>

#include "support/EngineOutcome.h"
#include "support/ProgramBuilder.h"

using namespace assembly;

namespace {

// x := x at the start of a loop whose body then makes x a new array: the old one goes every time.
std::vector<CVMCommand> ArrayAssignedToItself(int32_t rounds) {
    return {
        C(Opcode::Push, I(0)),
        C(Opcode::Store, Ref(1)),
        C(Opcode::Load, Ref(0)),
        C(Opcode::Store, Ref(0)),
        C(Opcode::Push, I(1000)),
        C(Opcode::Push, I(1)),
        C(Opcode::Call, Sys(&SysNewArray)),
        C(Opcode::Store, Ref(0)),
        C(Opcode::Load, Ref(1)),
        C(Opcode::Push, I(1)),
        C(Opcode::Add),
        C(Opcode::Store, Ref(1)),
        C(Opcode::Load, Ref(1)),
        C(Opcode::Push, I(rounds)),
        C(Opcode::Less),
        C(Opcode::Cond, Lab(2)),
        C(Opcode::End),
    };
}

TEST(NativeArrays, AnArrayAssignedToItselfKeepsOneReference) {
    const auto outcomes = RunOnEngines(ArrayAssignedToItself(50));
    EXPECT_EQ(outcomes[0].error, "");
    EXPECT_EQ(outcomes[0].heap.arrays, 1);
    EXPECT_EQ(outcomes[0].heap.references, 1);
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[2], outcomes[0]);
}

// The cells of the programs below.
enum : int32_t { a, b, r, x, c, s, i, j, t, k };

// Arrays of arrays: a holds itself, a and b each other; rows are read into variables that hold
// arrays, arrays stored into elements that held one, and a fresh array each round goes when the
// element that kept it is overwritten.
Code RowsAndCycles() {
    CProgram p;
    p << Assign(a, NewArray(3)) << Assign(b, NewArray(3)) << SetElement(a, Int(0), Var(a))
      << SetElement(a, Int(1), Var(b)) << SetElement(b, Int(0), Var(a))
      << SetElement(a, Int(2), Int(7)) << Assign(s, Int(0));
    p.Loop(i, 20, [](CProgram& body) {
        body << Assign(r, Element(a, Int(1))) << Assign(r, Element(a, Int(0))) << Assign(x, Var(r))
             << Assign(x, Var(x)) << Assign(c, NewArray(2)) << SetElement(c, Int(0), Var(i))
             << SetElement(b, Int(2), Var(c)) << SetElement(b, Int(1), Element(a, Int(2)))
             << Assign(t, Element(a, Int(0)))
             << Assign(s, Binary(Var(s), Opcode::Add, Element(t, Int(2))))
             << SetElement(a, Int(1), Element(a, Int(1)))
             << SetElement(b, Int(1), Element(a, Int(1))) << Assign(x, Element(b, Int(2)))
             << SetElement(x, Int(1), Var(x));
    });
    p << Assign(c, Int(0)) << Assign(r, Int(0)) << Assign(t, Int(0));
    return p.End();
}

// c[i][j] = sum of a[i][k] * b[k][j] over rows of n: the row of b read inside the innermost loop.
Code RowProduct(int32_t n) {
    CProgram p;
    p << Assign(a, NewArray(n)) << Assign(b, NewArray(n)) << Assign(c, NewArray(n));
    p.Loop(i, n, [n](CProgram& rows) {
        rows << SetElement(a, Var(i), NewArray(n)) << SetElement(b, Var(i), NewArray(n))
             << SetElement(c, Var(i), NewArray(n)) << Assign(r, Element(a, Var(i)))
             << Assign(x, Element(b, Var(i)));
        rows.Loop(j, n, [](CProgram& fill) {
            fill << SetElement(r, Var(j), Binary(Var(i), Opcode::Add, Var(j)))
                 << SetElement(x, Var(j), Binary(Var(i), Opcode::Sub, Var(j)));
        });
    });
    p.Loop(i, n, [n](CProgram& rows) {
        rows << Assign(t, Element(a, Var(i))) << Assign(x, Element(c, Var(i)));
        rows.Loop(j, n, [n](CProgram& columns) {
            columns << Assign(s, Int(0));
            columns.Loop(k, n, [](CProgram& sum) {
                sum << Assign(r, Element(b, Var(k)))
                    << Assign(s,
                              Binary(Var(s), Opcode::Add,
                                     Binary(Element(t, Var(k)), Opcode::Mul, Element(r, Var(j)))));
            });
            columns << SetElement(x, Var(j), Var(s));
        });
    });
    return p.End();
}

// Routines of arrays: put(v, i, x) stores x into v[i] and gives v[i]; called with a
// variable's array, with a fresh array whose last reference goes with the return, with an
// array of arrays as x, and with a number where the array should be.
Code ArrayParameters() {
    const Code get = Code{C(Opcode::Load, Par(1))} + Int(1) + Code{C(Opcode::Load, Par(0))} +
                     Code{C(Opcode::LoadArr)};
    const Code routine =
        Code{C(Opcode::Assert, I(3)), C(Opcode::Load, Par(1))} + Int(1) +
        Code{C(Opcode::Load, Par(2)), C(Opcode::Load, Par(0)), C(Opcode::StoreArr)} + get +
        Code{C(Opcode::Ret, I(3))};
    CProgram p;
    p << Code{C(Opcode::Jump, Lab(static_cast<int32_t>(routine.size()) + 1))} << routine;
    const auto put = [](const Code& array, const Code& index, const Code& value) {
        return array + index + value + Int(3) + Code{C(Opcode::Call, Fn(1))};
    };
    p << Assign(a, NewArray(4)) << Assign(s, Int(0));
    p.Loop(i, 4, [&](CProgram& body) {
        body << Assign(s, Binary(Var(s), Opcode::Add, put(Var(a), Var(i), Var(i))))
             << Assign(s, Binary(Var(s), Opcode::Add, Element(a, Int(0))))
             << Assign(t, put(NewArray(3), Int(2), Int(5)))
             << Assign(r, put(NewArray(2), Int(1), Var(a)));
    });
    p << Assign(x, put(Int(7), Int(0), Int(1)));
    return p.End();
}

// Elements of arrays whose one reference is the stack's: each goes when its indexing ends.
Code FreshArrays() {
    const Code fresh = Int(3) + Int(1) + Code{C(Opcode::Call, Sys(&SysNewArray))};
    CProgram p;
    p.Loop(i, 3, [&](CProgram& body) {
        body << Assign(x, Var(i) + Int(1) + fresh + Code{C(Opcode::LoadArr)})
             << (Var(i) + Int(1) + Var(i) + fresh + Code{C(Opcode::StoreArr)})
             << (Int(0) + Int(1) + NewArray(2) + fresh + Code{C(Opcode::StoreArr)});
    });
    return p.End();
}

// A handler record pushed and dropped by the interpreter, over the stack cells that were free.
void PushAndDropAHandler(CProgram& p) {
    p << Code{C(Opcode::Push, Sit(0)), C(Opcode::Handle, Lab(p.Here() + 2)), C(Opcode::StopHandle)};
}

// Rows of an array of arrays on the stack: the row that only the stack holds while it is indexed,
// and the row moved into another array's element, leave their cells free of them for what the
// interpreter pushes there next.
Code RowsOnTheStack() {
    CProgram p;
    p << Assign(a, NewArray(2)) << Assign(b, NewArray(2)) << Assign(c, NewArray(1))
      << SetElement(b, Int(1), Int(7)) << SetElement(a, Int(0), Var(b));
    p.Loop(i, 3, [](CProgram& body) {
        body << Assign(x, Int(1) + Int(1) + Element(a, Int(0)) + Code{C(Opcode::LoadArr)});
        PushAndDropAHandler(body);
        body << SetElement(c, Int(0), Element(a, Int(0)));
        PushAndDropAHandler(body);
    });
    return p.End();
}

TEST(NativeArrays, ArraysOfArraysEndAlikeOnTheEngines) {
    const struct {
        Code code;
        const char* error;
    } programs[] = {
        {RowsAndCycles(), ""}, {RowProduct(5), ""},    {ArrayParameters(), msg::kArrayExpected},
        {FreshArrays(), ""},   {RowsOnTheStack(), ""},
    };
    for (const auto& [code, error] : programs)
        for (const bool targets : {false, true}) {
            SCOPED_TRACE(targets ? "by templates" : "in runs");
            const auto o = RunOnEngines(targets ? EveryCommandATarget(code) : code);
            EXPECT_EQ(o[0].error, error);
            EXPECT_EQ(o[1], o[0]);
            EXPECT_EQ(o[2], o[0]);
        }
}

} // namespace
