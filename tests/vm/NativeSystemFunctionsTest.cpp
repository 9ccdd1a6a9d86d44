// System functions called from the native code: every one, with right and wrong argument counts,
// every kind of argument, and values outside its domain, ends alike on the three engines (the
// same results to the bit, the same errors and situations, the same output and input).
#include <gtest/gtest.h>

#include <limits>

#include "support/EngineOutcome.h"
#include "support/ProgramBuilder.h"
#include "sysfuncs/SystemFunctions.h"

using namespace assembly;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const CValue kArguments[] = {
    I(4),    I(-1),    I(0),    R(0.25),  R(-0.0), R(2.0), R(-3.5), R(kNaN),
    R(kInf), R(-kInf), F(0.5f), F(-2.0f), E(),     Lab(0), Sit(0),  CValue::Set64(5),
};

// The argument lists: none, one of every kind, two, and counts that are not what they say (a
// label 1 among them).
std::vector<Code> ArgumentLists() {
    std::vector<Code> lists{Int(0), Int(1), Code{}, Code{C(Opcode::Push, R(1.0))},
                            Code{C(Opcode::Push, R(0.25)), C(Opcode::Push, Lab(1))}};
    for (const CValue& v : kArguments) {
        lists.push_back(Code{C(Opcode::Push, v)} + Int(1));
        lists.push_back(Code{C(Opcode::Push, v), C(Opcode::Push, R(0.5))} + Int(2));
        lists.push_back(Code{C(Opcode::Push, R(0.5)), C(Opcode::Push, v)} + Int(2));
    }
    lists.push_back(NewArray(3) + Int(1));
    lists.push_back(Int(72) + Int(1) + Code{C(Opcode::Call, Sys(&SysNewArray))} + Int(1));
    return lists;
}

// The call's result into a variable, then used once more where a run reads it.
Code CallOf(const CSystemFunction* f, const Code& arguments) {
    CProgram p;
    p << arguments << Code{C(Opcode::Call, Sys(f))} << Assign(0, Code{})
      << Assign(1, Binary(Var(0), Opcode::Add, Var(0)));
    return p.End();
}

TEST(NativeSystemFunctions, EveryFunctionWithEveryArgumentList) {
    std::vector<const CSystemFunction*> handlers;
    for (const CSystemFunction* f : SystemFunctions())
        handlers.push_back(f);
    for (const CSystemFunction* h : {&SysToReal, &SysRoundToInteger, &SysTruncToInteger, &SysLength,
                                     &SysRemainder, &SysBitField})
        handlers.push_back(h);
    const std::vector<Code> lists = ArgumentLists();
    for (size_t f = 0; f < handlers.size(); ++f)
        for (size_t l = 0; l < lists.size(); ++l)
            for (const bool targets : {false, true}) {
                SCOPED_TRACE("function " + std::to_string(f) + ", arguments " + std::to_string(l) +
                             (targets ? " by templates" : " in runs"));
                const Code code = CallOf(handlers[f], lists[l]);
                auto o = RunOnEngines(targets ? EveryCommandATarget(code) : code, {" -12x"});
                if (handlers[f] == &SysRandom) // each call has the next number
                    for (CEngineOutcome& outcome : o)
                        outcome.memory.clear();
                EXPECT_EQ(o[1], o[0]);
                EXPECT_EQ(o[2], o[0]);
            }
}

// The remainder of every pair of arguments, the right one zero and -1 among them, under a handler
// of the division by zero.
TEST(NativeSystemFunctions, TheRemainderOfEveryPair) {
    std::vector<CValue> operands(std::begin(kArguments), std::end(kArguments));
    operands.push_back(I(-7));
    operands.push_back(I(-2147483647 - 1));
    operands.push_back(R(7.5));
    for (const CValue& a : operands)
        for (const CValue& b : operands)
            for (const bool targets : {false, true}) {
                SCOPED_TRACE(a.ToString() + " " + b.ToString() +
                             (targets ? " by templates" : " in runs"));
                const Code code = {
                    C(Opcode::Push, Sit(0)),
                    C(Opcode::Handle, Lab(8)),
                    C(Opcode::Push, a),
                    C(Opcode::Push, b),
                    C(Opcode::Call, Sys(&SysRemainder)),
                    C(Opcode::Store, Ref(0)),
                    C(Opcode::StopHandle),
                    C(Opcode::Push, I(1)),
                    C(Opcode::Store, Ref(1)),
                    C(Opcode::End),
                };
                const auto o = RunOnEngines(targets ? EveryCommandATarget(code) : code);
                EXPECT_EQ(o[1], o[0]);
                EXPECT_EQ(o[2], o[0]);
            }
}

// A situation that a function of one number raises is caught by the program's handler.
TEST(NativeSystemFunctions, ASituationOfAFunctionIsCaught) {
    const Code code = {
        C(Opcode::Push, Sit(0)), C(Opcode::Handle, Lab(9)),     C(Opcode::Push, R(-1.0)),
        C(Opcode::Push, I(1)),   C(Opcode::Call, Sys(&SysLog)), C(Opcode::Store, Ref(0)),
        C(Opcode::StopHandle),   C(Opcode::Push, I(1)),         C(Opcode::Store, Ref(1)),
        C(Opcode::Push, I(2)),   C(Opcode::Store, Ref(2)),      C(Opcode::End),
    };
    const auto o = RunOnEngines(code);
    EXPECT_EQ(o[0].error, "");
    EXPECT_EQ(o[0].memory[2], "2");
    EXPECT_EQ(o[1], o[0]);
    EXPECT_EQ(o[2], o[0]);
}

} // namespace
