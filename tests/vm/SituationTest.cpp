/*
 * Checks how a raised situation unwinds the stack to a handler. Handle leaves a three-value record
 * on the ordinary value stack, with the frame at the bottom, then the handler's label, then the
 * situation on top; a throw pops values until it meets a matching record, restores the frame and
 * continues at the label. The table runs each program on several engines and compares them, and
 * the last two tests follow the unwinding through nested calls.
 */
#include <gtest/gtest.h>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

using namespace assembly;

namespace {

struct Program {
    const char* name;
    std::vector<CVMCommand> code;
    std::string error;
    // The whole stack is listed, also for programs that end in an error, so values popped too
    // early or left behind both show.
    std::vector<std::string> stack; // bottom first
};

class Situations : public ::testing::TestWithParam<Program> {};

TEST_P(Situations, Unwind) {
    const Program& p = GetParam();
    const CEngines run(p.code);
    // The same index picks an engine's error text and its machine.
    for (size_t engine = 0; engine < run.errors.size(); ++engine) {
        SCOPED_TRACE(engine);
        const CVirtualMachine& machine = *run.Machines()[engine];
        EXPECT_EQ(run.errors[engine], p.error);
        EXPECT_EQ(StackTexts(machine), p.stack);
        // The rows give no final position, so the stepped machine serves as the reference for the
        // program counter and the current command.
        EXPECT_EQ(machine.GetPc(), run.stepped.GetPc());
        EXPECT_EQ(machine.GetCurrent().opcode, run.stepped.GetCurrent().opcode);
    }
}

// In the first program the stack before the division is 77, the record (0, label 8, situation 0),
// 5, 1, 0. Unwinding drops everything above 77, the record included, and the handler pushes 1.
// With nested regions the inner record is met first, so the outer one stays on the stack. In the
// malformed record the situation matches, but the integer 0 lies where the label belongs; it is
// consumed with the situation, and only the lower 0 remains.
const Program kPrograms[] = {
    {"DivisionByZeroContinuesAtTheHandler",
     {C(Opcode::Push, I(77)),                             // 0  below the region
      C(Opcode::Load, Sit(0)), C(Opcode::Handle, Lab(8)), // 1, 2
      C(Opcode::Push, I(5)), C(Opcode::Push, I(1)), C(Opcode::Push, I(0)), C(Opcode::Div), // 3-6
      C(Opcode::StopHandle),                  // 7  (skipped)
      C(Opcode::Push, I(1)), C(Opcode::End)}, // 8  the handler
     "",
     {"77", "1"}},
    {"DivisionByZeroWithoutARegion",
     {C(Opcode::Push, I(1)), C(Opcode::Push, I(0)), C(Opcode::Div), C(Opcode::End)},
     msg::kUncaughtSituation,
     {}},
    {"ThrowPastOtherValuesEmptiesTheStack",
     {C(Opcode::Push, I(1)), C(Opcode::Push, R(2.0)), C(Opcode::Throw, Sit(100)), C(Opcode::End)},
     msg::kUncaughtSituation,
     {}},
    {"ThrowOfANonSituationOverARecordIsAMismatch",
     {C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(3)), C(Opcode::Throw, I(100)),
      C(Opcode::End)},
     msg::kTypeMismatch,
     {"0", "метка(3)"_cp}},
    {"TheInnerOfTwoNestedRegionsCatches",
     {C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(7)), // 0, 1 outer
      C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(9)), // 2, 3 inner
      C(Opcode::Throw, Sit(100)),                           // 4
      C(Opcode::StopHandle), C(Opcode::StopHandle),         // 5, 6
      C(Opcode::Push, I(1)), C(Opcode::End),                // 7 outer handler
      C(Opcode::Push, I(2)), C(Opcode::End)},               // 9 inner handler
     "",
     {"0", "метка(7)"_cp, "ситуация(100)"_cp, "2"}},
    {"AfterTheInnerStopHandleTheOuterCatches",
     {C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(7)), C(Opcode::Load, Sit(100)),
      C(Opcode::Handle, Lab(9)), C(Opcode::StopHandle), C(Opcode::Throw, Sit(100)),
      C(Opcode::StopHandle), C(Opcode::Push, I(1)), C(Opcode::End), C(Opcode::Push, I(2)),
      C(Opcode::End)},
     "",
     {"1"}},
    {"ARegionLeftNormallyLeavesTheStackAsItWas",
     {C(Opcode::Push, I(3)), C(Opcode::Load, Sit(0)), C(Opcode::Handle, Lab(6)),
      C(Opcode::Push, I(4)), C(Opcode::Store, Ref(0)), C(Opcode::StopHandle), C(Opcode::End)},
     "",
     {"3"}},
    {"ARecordForAnotherSituationIsDiscarded",
     {C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(6)), C(Opcode::Load, Sit(101)),
      C(Opcode::Handle, Lab(8)), C(Opcode::Throw, Sit(100)), C(Opcode::End), C(Opcode::Push, I(1)),
      C(Opcode::End), C(Opcode::Push, I(2)), C(Opcode::End)},
     "",
     {"1"}},
    {"AMalformedRecordIsAnError",
     {C(Opcode::Push, I(0)), C(Opcode::Push, I(0)), C(Opcode::Push, Sit(100)),
      C(Opcode::Throw, Sit(100)), C(Opcode::End)},
     msg::kLabelExpected,
     {"0"}},
};

// GoogleTest builds the test names from this text, so each name must be unique and consist of
// letters, digits or underscores.
std::string Name(const ::testing::TestParamInfo<Program>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Programs, Situations, ::testing::ValuesIn(kPrograms), Name);

TEST(SituationsThroughCalls, ReturnToTheCallersHandlerWithItsFrame) {
    // main calls f(1) inside a region; f calls g(2); g throws. The handler runs in main's frame
    // (0) with everything pushed inside the region gone.
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // At the throw, the stack above -5 holds the region's record and the arguments, counts, saved
    // frames and return labels of two calls. None of these call values is a situation, so the
    // search passes them and stops at main's record. The Ret commands at 14 and 17 are never
    // reached, so the frame must come from the record.
    machine.InstallCode({
        C(Opcode::Push, I(-5)),                                                    // 0
        C(Opcode::Load, Sit(100)), C(Opcode::Handle, Lab(8)),                      // 1, 2
        C(Opcode::Push, I(1)), C(Opcode::Push, I(1)), C(Opcode::Call, Fn(10)),     // 3-5
        C(Opcode::StopHandle), C(Opcode::End),                                     // 6, 7
        C(Opcode::Push, I(42)), C(Opcode::End),                                    // 8 handler
        C(Opcode::Assert, I(1)), C(Opcode::Push, I(2)), C(Opcode::Push, I(1)),     // 10-12 f
        C(Opcode::Call, Fn(15)), C(Opcode::Ret, I(1)),                             // 13, 14
        C(Opcode::Assert, I(1)), C(Opcode::Throw, Sit(100)), C(Opcode::Ret, I(1)), // 15-17 g
    });
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), (std::vector<std::string>{"-5", "42"}));
    // The stack texts alone would not reveal a frame left over from f or g.
    EXPECT_EQ(machine.GetStack().GetFrame(), 0);
}

TEST(SituationsThroughCalls, TheHandlerRunsInTheFrameOfTheFunctionThatSetItUp) {
    // f(7) sets up the region and calls g, which divides by zero; f's handler loads its
    // parameter, so the frame must be f's.
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // The frame is the position of the first argument: -1 lies at 0 and 7 at 1, so f's record
    // saves frame 1. After g fails, Par(0) reads position 1 again and gives 7. Ret then works in
    // f's restored frame, removes the argument and returns to End at 4 with 7 as the result.
    machine.InstallCode({
        C(Opcode::Push, I(-1)),  C(Opcode::Push, I(7)),
        C(Opcode::Push, I(1)),                               // 0-2
        C(Opcode::Call, Fn(5)),  C(Opcode::End),             // 3, 4
        C(Opcode::Assert, I(1)),                             // 5 f, frame 1
        C(Opcode::Load, Sit(0)), C(Opcode::Handle, Lab(13)), // 6, 7
        C(Opcode::Push, I(0)),   C(Opcode::Call, Fn(15)),
        C(Opcode::StopHandle),                         // 8-10
        C(Opcode::Push, I(0)),   C(Opcode::Ret, I(1)), // 11, 12
        C(Opcode::Load, Par(0)), C(Opcode::Ret, I(1)), // 13 handler
        C(Opcode::Assert, I(0)), C(Opcode::Push, I(1)),
        C(Opcode::Push, I(0)),                         // 15-17 g
        C(Opcode::Div),          C(Opcode::Ret, I(0)), // 18, 19
    });
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), (std::vector<std::string>{"-1", "7"}));
}

} // namespace
