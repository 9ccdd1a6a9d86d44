// Arrays on the native code's fast paths: every program ends alike on the three engines, with the
// same arrays alive and the same reference counts.
#include <gtest/gtest.h>

#include "support/EngineOutcome.h"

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
        C(Opcode::Call, Sys(&CVirtualMachine::SysNewArray)),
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
    EXPECT_EQ(outcomes[0].heap, (CVMArrayHeap::CAccount{1, 1}));
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[2], outcomes[0]);
}

} // namespace
