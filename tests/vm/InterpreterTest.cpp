#include <gtest/gtest.h>

#include <ostream>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"

using namespace assembly;

namespace {

// One table row: a program and the state it must end in. A failing program is described the same
// way, by its message and by what the failing command left on the stack.
struct Program {
    // Also becomes the test's name, so it must be unique and made of letters, digits and
    // underscores, as gtest demands.
    const char* name;
    std::vector<CVMCommand> code;
    std::string error;              // "" when the program reaches End
    std::vector<std::string> stack; // bottom first, display texts
    // Pairs of cell and display text. Cells not listed are not checked, and the default lets a row
    // omit the field.
    std::vector<std::pair<int, std::string>> memory = {};
};

// A failure names its program rather than dumping its bytes.
void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

class Interpreter : public ::testing::TestWithParam<Program> {};

// The three engines, one step at a time, the worker's run loop and its native code, end alike:
// message, stack, memory, the current command and pc.
TEST_P(Interpreter, RunsToItsEnd) {
    const Program& p = GetParam();
    // The constructor has already run the program on every engine, so only results are read below.
    const CEngines run(p.code);
    // The reference for pc, current command and frame, for which the table has no expected values.
    const CVirtualMachine& stepped = run.stepped;
    // errors and Machines() are parallel: one index picks the message and the machine of the same
    // engine.
    for (size_t engine = 0; engine < run.errors.size(); ++engine) {
        SCOPED_TRACE(engine);
        const CVirtualMachine& machine = *run.Machines()[engine];
        EXPECT_EQ(run.errors[engine], p.error);
        EXPECT_EQ(StackTexts(machine), p.stack);
        for (const auto& [cell, text] : p.memory)
            EXPECT_EQ(machine.GetMemory().At(cell).ToString(), text) << "cell " << cell;
        EXPECT_EQ(machine.GetPc(), stepped.GetPc());
        EXPECT_EQ(machine.GetCurrent().opcode, stepped.GetCurrent().opcode);
        EXPECT_EQ(machine.GetCurrent().operand.ToString(), stepped.GetCurrent().operand.ToString());
        EXPECT_EQ(machine.GetStack().GetFrame(), stepped.GetStack().GetFrame());
    }
}

// The user function at command 4: f(a, b) = a - b.
std::vector<CVMCommand> CallOfTwoArguments() {
    // The caller pushes the arguments, then their count; Call adds the caller's frame and the
    // return label. Par(0) is the argument pushed first, so f gets a = 10 and b = 3 and leaves 7
    // in place of everything pushed for the call. Fn(5) is the index of the Assert, which checks
    // its operand against the count of 2.
    return {
        C(Opcode::Push, I(10)),  C(Opcode::Push, I(3)),   C(Opcode::Push, I(2)),
        C(Opcode::Call, Fn(5)),  C(Opcode::End),          C(Opcode::Assert, I(2)),
        C(Opcode::Load, Par(0)), C(Opcode::Load, Par(1)), C(Opcode::Sub),
        C(Opcode::Ret, I(2)),
    };
}

// g(x) = f(x, 1) + 100 where f(a, b) = a - b; called with 5 above one value.
std::vector<CVMCommand> NestedCalls() {
    // g loads its 5, pushes 1 and the count 2, and calls f, which gives 5 - 1 = 4; g adds 100 and
    // returns 104 above the untouched -1. The Add after the inner call works on g's values only if
    // f's Ret has removed its own arguments, count, frame and label.
    return {
        C(Opcode::Push, I(-1)),  C(Opcode::Push, I(5)),   C(Opcode::Push, I(1)), // 0-2
        C(Opcode::Call, Fn(5)),  C(Opcode::End),                                 // 3, 4
        C(Opcode::Assert, I(1)), C(Opcode::Load, Par(0)), C(Opcode::Push, I(1)), // 5-7 g
        C(Opcode::Push, I(2)),   C(Opcode::Call, Fn(14)), C(Opcode::Push, I(100)),
        C(Opcode::Add),          C(Opcode::Ret, I(1)),    C(Opcode::End),          // 11-13
        C(Opcode::Assert, I(2)), C(Opcode::Load, Par(0)), C(Opcode::Load, Par(1)), // 14-16 f
        C(Opcode::Sub),          C(Opcode::Ret, I(2)),
    };
}

// A function of `arguments` (pushed before the count) whose body is `body` and then Ret; an
// array of two elements is in cell 0 first, and the result goes to cell 1.
std::vector<CVMCommand> Returning(std::vector<CVMCommand> arguments, std::vector<CVMCommand> body,
                                  int32_t count) {
    std::vector<CVMCommand> code = {C(Opcode::Push, I(2)), C(Opcode::Push, I(1)),
                                    C(Opcode::Call, Sys(&SysNewArray)), C(Opcode::Store, Ref(0))};
    code.insert(code.end(), arguments.begin(), arguments.end());
    code.push_back(C(Opcode::Push, I(static_cast<int32_t>(arguments.size()))));
    const auto function = static_cast<int32_t>(code.size()) + 3;
    code.push_back(C(Opcode::Call, Fn(function)));
    code.push_back(C(Opcode::Store, Ref(1)));
    code.push_back(C(Opcode::End));
    code.insert(code.end(), body.begin(), body.end());
    code.push_back(C(Opcode::Ret, I(count)));
    return code;
}

const Program kPrograms[] = {
    {"LoadAndStore",
     {C(Opcode::Load, I(5)), C(Opcode::Store, Ref(0)), C(Opcode::Load, Ref(0)),
      C(Opcode::Load, Ref(0)), C(Opcode::Add), C(Opcode::Store, Ref(255)), C(Opcode::End)},
     "",
     {},
     {{0, "5"}, {255, "10"}}},
    {"LoadOfAnyOtherOperandPushesIt",
     {C(Opcode::Load, I(7)), C(Opcode::Load, Lab(3)), C(Opcode::Push, Sit(0)), C(Opcode::End)},
     "",
     {"7", "метка(3)"_cp, "ситуация(0)"_cp}},
    {"StoreOfAnyOtherOperandDrops",
     {C(Opcode::Push, I(1)), C(Opcode::Push, I(2)), C(Opcode::Store, I(0)), C(Opcode::End)},
     "",
     {"1"}},
    {"StoreBeyondMemory",
     {C(Opcode::Push, I(1)), C(Opcode::Store, Ref(256)), C(Opcode::End)},
     msg::kMemoryBounds,
     {}},
    {"JumpSkips",
     {C(Opcode::Jump, Lab(2)), C(Opcode::Push, I(1)), C(Opcode::Push, I(2)), C(Opcode::End)},
     "",
     {"2"}},
    {"CondZeroFallsThrough",
     {C(Opcode::Push, I(0)), C(Opcode::Cond, Lab(3)), C(Opcode::Push, I(1)), C(Opcode::End)},
     "",
     {"1"}},
    {"CondNonZeroJumps",
     {C(Opcode::Push, I(5)), C(Opcode::Cond, Lab(3)), C(Opcode::Push, I(1)), C(Opcode::End)},
     "",
     {}},
    {"CondOfARealFails",
     {C(Opcode::Push, R(1.0)), C(Opcode::Cond, Lab(3)), C(Opcode::End)},
     msg::kIntegerExpected,
     {}},
    {"JumpWithoutLabelFails", {C(Opcode::Jump, I(1)), C(Opcode::End)}, msg::kLabelExpected, {}},
    {"CallOfTwoArgumentsLeavesTheResult", CallOfTwoArguments(), "", {"7"}},
    {"CallWithWrongCountFailsAtAssertAfterTheFrame",
     {C(Opcode::Push, I(1)), C(Opcode::Push, I(1)), C(Opcode::Call, Fn(4)), C(Opcode::End),
      C(Opcode::Assert, I(2)), C(Opcode::Ret, I(2))},
     msg::kParameterCountMismatch,
     {"1", "1", "0", "метка(3)"_cp}},
    {"CallOfANonFunctionFailsAfterItsPushes",
     {C(Opcode::Push, I(0)), C(Opcode::Call, Lab(0)), C(Opcode::End)},
     msg::kFunctionExpected,
     {"0", "0", "метка(2)"_cp}},
    {"TypeOfAnIntegerIsType3",
     {C(Opcode::Push, I(1)), C(Opcode::Type), C(Opcode::End)},
     "",
     {"тип(3)"_cp}},
    {"DoubleCopiesTheTop",
     {C(Opcode::Push, I(4)), C(Opcode::Double), C(Opcode::End)},
     "",
     {"4", "4"}},
    {"DoubleOnEmptyStack", {C(Opcode::Double), C(Opcode::End)}, msg::kMemoryBounds, {}},
    {"UnknownOpcode", {C(static_cast<Opcode>(30)), C(Opcode::End)}, msg::kUnsupportedCommand, {}},
    {"PcOutsideTheProgram", {C(Opcode::Jump, Lab(5))}, msg::kOutsideProgram, {}},
    {"ParameterStore",
     {C(Opcode::Push, I(1)), C(Opcode::Push, I(1)), C(Opcode::Call, Fn(4)), C(Opcode::End),
      C(Opcode::Assert, I(1)), C(Opcode::Push, I(9)), C(Opcode::Store, Par(0)),
      C(Opcode::Load, Par(0)), C(Opcode::Ret, I(1))},
     "",
     {"9"}},
    {"SystemFunctionCallLeavesNoFrame",
     {C(Opcode::Push, I(16)), C(Opcode::Push, I(1)), C(Opcode::Call, Sys(&SysSqrt)),
      C(Opcode::End)},
     "",
     {"4.000000"}},
    {"NotOfInteger",
     {C(Opcode::Push, I(0)), C(Opcode::Not), C(Opcode::Push, I(5)), C(Opcode::Not), C(Opcode::End)},
     "",
     {"1", "0"}},
    {"NestedCallsRestoreTheirFrames", NestedCalls(), "", {"-1", "104"}},
    {"ReturnOfAConstant",
     Returning({}, {C(Opcode::Assert, I(0)), C(Opcode::Push, I(7))}, 0),
     "",
     {},
     {{1, "7"}}},
    {"ReturnOfAComputedInteger",
     Returning(
         {C(Opcode::Push, I(4))},
         {C(Opcode::Assert, I(1)), C(Opcode::Load, Par(0)), C(Opcode::Push, I(3)), C(Opcode::Mul)},
         1),
     "",
     {},
     {{1, "12"}}},
    {"ReturnOfAReal",
     Returning({C(Opcode::Push, I(4))}, {C(Opcode::Assert, I(1)), C(Opcode::Push, R(2.5))}, 1),
     "",
     {},
     {{1, "2.500000"}}},
    {"ReturnOfAVariablesArray",
     Returning({C(Opcode::Push, I(4))}, {C(Opcode::Assert, I(1)), C(Opcode::Load, Ref(0))}, 1),
     "",
     {},
     {{0, "массив"_cp}, {1, "массив"_cp}}},
    {"ReturnWithAnArrayArgument",
     Returning({C(Opcode::Load, Ref(0))}, {C(Opcode::Assert, I(1)), C(Opcode::Push, I(1))}, 1),
     "",
     {},
     {{1, "1"}}},
    // Ret takes the count on the stack, whatever its operand says.
    {"ReturnWithAnotherCount",
     Returning({C(Opcode::Push, I(4))}, {C(Opcode::Push, I(1))}, 2),
     "",
     {},
     {{1, "1"}}},
    {"ReturnWithoutALabel",
     {C(Opcode::Push, I(0)), C(Opcode::Push, I(0)), C(Opcode::Push, R(1.0)), C(Opcode::Push, I(5)),
      C(Opcode::Ret, I(0)), C(Opcode::End)},
     msg::kLabelExpected,
     {"0", "0"}},
    {"ComparisonReplacesTheLeftOperand",
     {C(Opcode::Push, R(1.5)), C(Opcode::Push, R(2.5)), C(Opcode::Less), C(Opcode::End)},
     "",
     {"1"}},
};

// Gives the tests readable names in place of gtest's running numbers.
std::string Name(const ::testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, Interpreter, ::testing::ValuesIn(kPrograms), Name);

TEST(InterpreterFrames, RetLeavesTheStackOneHigherThanBeforeTheArguments) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    auto code = CallOfTwoArguments();
    code.insert(code.begin(), C(Opcode::Push, I(99))); // something below the call
    // The inserted command moves every index up by one, so Fn(5) must become Fn(6). The program
    // has no jump labels, and the return label is made by Call at run time, so function operands
    // are all that need shifting.
    for (auto& c : code)
        if (c.operand.GetType() == ValueType::Function)
            c.operand = Fn(c.operand.Number() + 1);
    machine.InstallCode(code);
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), (std::vector<std::string>{"99", "7"}));
    // Ret has put back the frame that Call saved, here that of the main program.
    EXPECT_EQ(machine.GetStack().GetFrame(), 0);
}

TEST(InterpreterFrames, NestedCallsRestoreTheirFrames) {
    // g(x) = f(x, 1) + 100 where f(a, b) = a - b; called with 5 below one value.
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // The return labels are 4 for g and 10 for f. While f runs, the stack holds g's call record
    // below f's, so each Ret must restore the frame saved by its own Call for Par(0) to mean the
    // right argument.
    machine.InstallCode({
        C(Opcode::Push, I(-1)),  // 0
        C(Opcode::Push, I(5)),   // 1
        C(Opcode::Push, I(1)),   // 2
        C(Opcode::Call, Fn(5)),  // 3  g
        C(Opcode::End),          // 4
        C(Opcode::Assert, I(1)), // 5  g
        C(Opcode::Load, Par(0)), // 6
        C(Opcode::Push, I(1)),   // 7
        C(Opcode::Push, I(2)),   // 8
        C(Opcode::Call, Fn(14)), // 9  f
        C(Opcode::Push, I(100)), // 10
        C(Opcode::Add),          // 11
        C(Opcode::Ret, I(1)),    // 12
        C(Opcode::End),          // 13
        C(Opcode::Assert, I(2)), // 14 f
        C(Opcode::Load, Par(0)), // 15
        C(Opcode::Load, Par(1)), // 16
        C(Opcode::Sub),          // 17
        C(Opcode::Ret, I(2)),    // 18
    });
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), (std::vector<std::string>{"-1", "104"}));
}

TEST(InterpreterFrames, RecursionEndsAtTheFullStack) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // The function at 3 calls itself without end, so its Ret is never reached. Each level leaves
    // three values: the count 0, the caller's frame and the return label.
    machine.InstallCode({C(Opcode::Push, I(0)), C(Opcode::Call, Fn(3)), C(Opcode::End),
                         C(Opcode::Assert, I(0)), C(Opcode::Push, I(0)), C(Opcode::Call, Fn(3)),
                         C(Opcode::Ret, I(0))});
    EXPECT_EQ(RunDirect(machine), msg::kStackExhausted);
    // 85 levels of three values make 255, the height at which the stack is reported exhausted.
    EXPECT_EQ(machine.GetStack().GetCount(), 255);
}

} // namespace
