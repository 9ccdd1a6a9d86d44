/*
 * Checks the arithmetic, comparison and logic operations on the machine's values. A table pairs
 * operands and an opcode with an expected text, and one helper calls the matching method and turns
 * a result, a run-time error or a raised situation into such text, so one string comparison covers
 * all three outcomes. Two more tests run short programs on a machine, because what they check
 * shows only on its stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/Assembly.h"
#include "support/CScriptedTerminal.h"
#include "vm/ESituation.h"

using namespace assembly;

namespace {

// NaN makes both Less and Ge false, so its rows would catch a Ge computed as the negation of Less.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
    CValue left;
    Opcode op;
    CValue right;       // ignored by the unary operations
    std::string result; // display text, or the message, or "situation 0"
};

// Applies the operation as the interpreter does: left on top after the right one is popped.
std::string Apply(const Case& c) {
    // The operations change their left operand in place, so they work on a copy and the row keeps
    // the value to compare with.
    CValue left = c.left;
    try {
        switch (c.op) {
        case Opcode::Add: left.Add(c.right); break;
        case Opcode::Sub: left.Sub(c.right); break;
        case Opcode::Mul: left.Mul(c.right); break;
        case Opcode::Div: left.Div(c.right); break;
        case Opcode::Neg: left.Neg(); break;
        case Opcode::Le: left.Le(c.right); break;
        case Opcode::Ge: left.Ge(c.right); break;
        case Opcode::Less: left.Less(c.right); break;
        case Opcode::Greater: left.Greater(c.right); break;
        case Opcode::Equal: left.Equal(c.right); break;
        case Opcode::Ne: left.Ne(c.right); break;
        case Opcode::And: left.And(c.right); break;
        case Opcode::Or: left.Or(c.right); break;
        case Opcode::Not: left.Not(); break;
        // No row expects this text, so a row whose opcode has no case above fails.
        default: return "?";
        }
    } catch (const ERunTime& e) {
        // The left operand is not compared on this path; the mismatch test at the end checks what
        // an error leaves on the stack.
        return e.message;
    } catch (const ESituation& s) {
        // the left operand stays as it was
        EXPECT_EQ(left.ToString(), c.left.ToString());
        return "situation " + std::to_string(s.situation.Number());
    }
    return left.ToString();
}

// The display text tells an integer from a real: 1 against 1.000000. 65536 * 65536 is 2^32, whose
// low 32 bits are 0, and -7 / 2 is -3.5, cut to -3 and not -4. The smallest integer is written
// -2147483647 - 1 because 2147483648 does not fit an int. 16777216 is 2^24, above which floats are
// 2 apart, so adding 1 is lost.
const Case kCases[] = {
    // integer arithmetic wraps and truncates toward zero
    {I(7), Opcode::Div, I(-2), "-3"},
    {I(-7), Opcode::Div, I(2), "-3"},
    {I(2147483647), Opcode::Add, I(1), "-2147483648"},
    {I(-2147483647 - 1), Opcode::Sub, I(1), "2147483647"},
    {I(65536), Opcode::Mul, I(65536), "0"},
    {I(-2147483647 - 1), Opcode::Div, I(-1), "-2147483648"},
    {I(7), Opcode::Div, I(-1), "-7"},
    {I(-2147483647 - 1), Opcode::Neg, E(), "-2147483648"},
    {I(5), Opcode::Neg, E(), "-5"},
    // reals
    {R(1.5), Opcode::Add, R(2.25), "3.750000"},
    {F(1.5f), Opcode::Mul, F(3.0f), "4.500000"},
    {F(16777216.0f), Opcode::Add, F(1.0f), "16777216.000000"}, // rounded to single precision
    {R(1.0), Opcode::Div, R(4.0), "0.250000"},
    {R(2.0), Opcode::Neg, E(), "-2.000000"},
    {R(5.0), Opcode::Sub, R(1.5), "3.500000"},
    {F(5.0f), Opcode::Sub, F(1.5f), "3.500000"},
    {F(3.0f), Opcode::Div, F(2.0f), "1.500000"},
    {F(1.5f), Opcode::Neg, E(), "-1.500000"},
    // division by zero raises situation 0
    {I(1), Opcode::Div, I(0), "situation 0"},
    {R(1.0), Opcode::Div, R(0.0), "situation 0"},
    {R(1.0), Opcode::Div, R(-0.0), "situation 0"},
    {F(1.0f), Opcode::Div, F(-0.0f), "situation 0"},
    // tag checks: mismatch first, then the accepted tags
    {I(1), Opcode::Add, R(1.0), msg::kTypeMismatch},
    {R(1.0), Opcode::Less, F(1.0f), msg::kTypeMismatch},
    {CValue::Set64(1), Opcode::Add, CValue::Set64(1), msg::kWrongType},
    {E(), Opcode::Sub, E(), msg::kWrongType},
    {Lab(1), Opcode::Mul, Lab(1), msg::kWrongType},
    {Sit(0), Opcode::Le, Sit(0), msg::kWrongType},
    {Typ(3), Opcode::Div, Typ(3), msg::kWrongType},
    {E(), Opcode::Neg, E(), msg::kWrongType},
    {Sit(0), Opcode::And, Sit(0), msg::kWrongType},
    // comparisons
    {I(2), Opcode::Le, I(2), "1"},
    {I(2), Opcode::Ge, I(3), "0"},
    {I(-1), Opcode::Less, I(0), "1"},
    {R(2.5), Opcode::Greater, R(2.0), "1"},
    // equal reals, where each comparison holds or not by its equality part
    {R(2.0), Opcode::Le, R(2.0), "1"},
    {R(2.0), Opcode::Ge, R(2.0), "1"},
    {R(2.0), Opcode::Less, R(2.0), "0"},
    {R(2.0), Opcode::Greater, R(2.0), "0"},
    {F(2.0f), Opcode::Le, F(2.0f), "1"},
    {F(2.0f), Opcode::Less, F(2.0f), "0"},
    {R(0.0), Opcode::Equal, R(-0.0), "1"},
    {F(1.0f), Opcode::Ne, F(1.0f), "0"},
    {Sit(0), Opcode::Equal, Sit(0), "1"},
    {Sit(100), Opcode::Ne, Sit(101), "1"},
    {Typ(3), Opcode::Equal, Typ(3), "1"},
    {Sit(0), Opcode::Equal, I(0), msg::kTypeMismatch},
    {Lab(1), Opcode::Equal, Lab(1), msg::kWrongType},
    // IEEE 754 for not-a-number
    {R(kNaN), Opcode::Equal, R(kNaN), "0"},
    {R(kNaN), Opcode::Ne, R(kNaN), "1"},
    {R(kNaN), Opcode::Less, R(1.0), "0"},
    {R(kNaN), Opcode::Ge, R(1.0), "0"},
    // logic
    {R(2.5), Opcode::And, R(0.0), "0"},
    {R(2.5), Opcode::Or, R(0.0), "1"},
    {I(3), Opcode::And, I(-1), "1"},
    {I(0), Opcode::Or, I(0), "0"},
    {R(kNaN), Opcode::And, R(1.0), "1"},
    {F(-2.0f), Opcode::And, F(1.0f), "1"}, // a negative real is not zero
    {F(0.0f), Opcode::Or, F(0.0f), "0"},
    {I(0), Opcode::Not, E(), "1"},
    {I(7), Opcode::Not, E(), "0"},
    {R(0.0), Opcode::Not, E(), msg::kWrongType},
};

TEST(Operations, EveryOperationOnTheTagsItMeets) {
    // A failed expectation does not end the loop, so one run reports every wrong row.
    for (const Case& c : kCases)
        EXPECT_EQ(Apply(c), c.result)
            << cp1251::ToUtf8(c.left.ToString()) << " " << OpcodeName(int32_t(c.op)) << " "
            << cp1251::ToUtf8(c.right.ToString());
}

TEST(Operations, TypeValuesOfTwoIntegersAreEqual) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    // Type replaces the integer on top with a value for its type, so the different integers 1 and
    // 2 end as equal operands and Equal leaves 1.
    machine.InstallCode({C(Opcode::Push, I(1)), C(Opcode::Type), C(Opcode::Push, I(2)),
                         C(Opcode::Type), C(Opcode::Equal), C(Opcode::End)});
    EXPECT_EQ(RunDirect(machine), "");
    EXPECT_EQ(StackTexts(machine), std::vector<std::string>{"1"});
}

TEST(Operations, MismatchLeavesTheLeftOperandAndConsumesTheRight) {
    CScriptedTerminal terminal;
    CVirtualMachine machine(terminal);
    machine.InstallCode(
        {C(Opcode::Push, I(1)), C(Opcode::Push, R(1.0)), C(Opcode::Add), C(Opcode::End)});
    EXPECT_EQ(RunDirect(machine), msg::kTypeMismatch);
    // The 1 left is the integer pushed first, as the real would show as 1.000000. The right
    // operand is popped before the tags are compared, and the error does not put it back.
    EXPECT_EQ(StackTexts(machine), std::vector<std::string>{"1"});
}

} // namespace
