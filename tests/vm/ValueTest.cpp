#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/Assembly.h"
#include "vm/CVMArray.h"
#include "vm/CVMStack.h"

using namespace assembly;

namespace {

struct DisplayCase {
    CValue value;
    std::string text;
};

TEST(Value, DisplayTextOfEveryTag) {
    const DisplayCase cases[] = {
        {CValue::Set64(31), "000000000000001F"},
        {CValue::Set64(0xDEADBEEF00000001ull), "DEADBEEF00000001"},
        {R(2.5), "2.500000"},
        {R(-0.0), "-0.000000"},
        {F(0.1f), "0.100000"},
        {I(-42), "-42"},
        {E(), "пусто32"_cp},
        {CValue(ValueType::Empty64), "пусто64"_cp},
        {Sys(&SysPrint), "системная функция"_cp},
        {Fn(7), "функция(7)"_cp},
        {Lab(3), "метка(3)"_cp},
        {Ref(255), "ссылка(255)"_cp},
        {Par(1), "параметр(1)"_cp},
        {Sit(100), "ситуация(100)"_cp},
        {Typ(9), "тип(9)"_cp},
        {CValue(static_cast<ValueType>(14)), "неизвестное"_cp},
        {CValue(static_cast<ValueType>(-1)), "неизвестное"_cp},
        {R(std::numeric_limits<double>::infinity()), "inf"},
        {R(-std::sqrt(-1.0)), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(Value, ArrayDisplaysAsWord) {
    CVMStack stack(16);
    stack.Push(I(2));
    stack.Push(I(1));
    new CVMArray(stack);
    EXPECT_EQ(stack.Pop().ToString(), "массив"_cp);
}

TEST(Value, DefaultIsEmpty32) {
    CValue v;
    EXPECT_EQ(v.GetType(), ValueType::Empty32);
    EXPECT_EQ(v.Bits(), 0u);
}

TEST(Value, AccessorsAcceptTheirTagAndRefuseOthersWithTheirMessage) {
    EXPECT_EQ(I(5).AsInteger(), 5);
    EXPECT_EQ(Lab(4).AsLabel(), 4);
    EXPECT_EQ(Fn(2).AsFunction(), 2);
    EXPECT_DOUBLE_EQ(I(7).AsNumber(), 7.0);
    EXPECT_DOUBLE_EQ(F(0.5f).AsNumber(), 0.5);
    EXPECT_DOUBLE_EQ(R(1.25).AsNumber(), 1.25);
    EXPECT_TRUE(Sys(&SysSin).AsSystemFunction() == &SysSin);

    struct Refusal {
        std::function<void()> access;
        const char* message;
    };
    const Refusal refusals[] = {
        {[] { R(1.0).AsInteger(); }, msg::kIntegerExpected},
        {[] { I(1).AsLabel(); }, msg::kLabelExpected},
        {[] { Lab(1).AsFunction(); }, msg::kFunctionExpected},
        {[] { I(1).AsArray(); }, msg::kArrayExpected},
        {[] { Fn(1).AsSystemFunction(); }, msg::kWrongType},
        {[] { Lab(1).AsNumber(); }, msg::kNumberExpected},
        {[] { E().AsNumber(); }, msg::kNumberExpected},
    };
    for (const auto& r : refusals) {
        try {
            r.access();
            ADD_FAILURE() << "no error for " << cp1251::ToUtf8(r.message);
        } catch (const ERunTime& e) {
            EXPECT_STREQ(e.message, r.message);
        }
    }
}

TEST(Value, CopiesOfAnArrayShareItsElements) {
    CVMStack stack(16);
    stack.Push(I(3));
    stack.Push(I(1));
    new CVMArray(stack);
    CValue first = stack.Pop();
    CValue second = first;
    // Writing through one copy and reading through the other shows that copying a value copies the
    // reference, not the elements.
    first.AsArray()->Element(1) = I(42);
    EXPECT_EQ(second.AsArray()->Element(1).AsInteger(), 42);
    EXPECT_EQ(first.AsArray(), second.AsArray());
}

TEST(Value, ArrayGoesWithItsLastReference) {
    // The counter is shared by all arrays, so the test compares against its starting value instead
    // of zero.
    const int64_t before = CVMArray::ElementsAlive();
    {
        CVMStack stack(16);
        stack.Push(I(10));
        stack.Push(I(1));
        new CVMArray(stack);
        CValue a = stack.Pop();
        CValue b = a;
        // Overwriting one of the two values must not free the ten elements, because b still refers
        // to them.
        a = I(0);
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 10);
        stack.Reset(); // the popped cell still referred to it
        b = b;         // self-assignment keeps it
        EXPECT_EQ(CVMArray::ElementsAlive(), before + 10);
    }
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(Value, CommandListing) {
    const CVMCommand plain;
    EXPECT_STREQ(plain.GetName(), "END");
    EXPECT_EQ(plain.operand.ToString(), "пусто32"_cp);
    EXPECT_EQ(plain.line, -1);
    const char* names[] = {"END",      "PUSH",      "LOAD",   "STORE",  "CALL",        "JUMP",
                           "COND",     "RET",       "THROW",  "HANDLE", "STOP HANDLE", "DOUBLE",
                           "LOAD ARR", "STORE ARR", "ASSERT", "ADD",    "SUB",         "MUL",
                           "DIV",      "NEG",       "LE",     "GE",     "LESS",        "GREATER",
                           "EQUAL",    "NE",        "AND",    "OR",     "NOT",         "TYPE"};
    // The table needs a name for each opcode, as the loop reads names[op] up to kOpcodeCount. It
    // holds 30, numbered 0 to 29, so 30 and -1 are the nearest numbers outside it.
    for (int32_t op = 0; op < kOpcodeCount; ++op)
        EXPECT_STREQ(OpcodeName(op), names[op]) << op;
    EXPECT_STREQ(OpcodeName(30), "UNKNOWN");
    EXPECT_STREQ(OpcodeName(-1), "UNKNOWN");
}

} // namespace
