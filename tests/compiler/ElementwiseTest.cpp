// Element-wise representations as sets and as arrays.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "compiler/EGrammar.h"
#include "compiler/Elementwise.h"
#include "compiler/GrammarMessages.h"
#include "vm/CVMArray.h"

namespace {

using support::Cp;

// The message of the refusal, or "" when the construction succeeds.
template <typename Construct>
std::string Refusal(Construct construct) {
    // Only EGrammar is turned into text. An exception of another type passes through and fails the
    // test by itself.
    try {
        construct();
    } catch (const EGrammar& error) {
        return error.message;
    }
    return "";
}

// The expectations inside check the shape for every caller: one dimension, as long as the element
// count, holding integers only. An empty representation gives an empty vector.
std::vector<int32_t> Elements(std::string_view representation, int width) {
    const CValue array(new CVMArray(representation, width));
    const CVMArray* a = array.AsArray();
    EXPECT_EQ(a->GetDimCount(), 1);
    EXPECT_EQ(a->GetDim(0), a->GetElementCount());
    std::vector<int32_t> elements;
    for (int64_t i = 0; i < a->GetElementCount(); ++i) {
        EXPECT_EQ(a->Element(i).GetType(), ValueType::Integer);
        elements.push_back(a->Element(i).Number());
    }
    return elements;
}

// The digit before the quotes is the number of bits each character supplies; without it a
// character supplies its whole byte. Later characters take lower bits, so "AB" is 0x41 then 0x42,
// giving 0x4142. The prefix 3 is accepted here only because nothing follows it.
TEST(Elementwise, Sets) {
    const struct {
        std::string representation; // Windows-1251
        uint64_t bits;
    } cases[] = {
        {"4\"1F\"", 0x1F},
        {"\"AB\"", 0x4142},
        {"8\"AB\"", 0x4142},
        {"1\"101\"", 5},
        {"1\"0000000000000000000000000000000000000000000000000000000000000001\"", 1},
        {"1\"1000000000000000000000000000000000000000000000000000000000000000\"",
         0x8000000000000000u},
        {"4\"fedcba9876543210\"", 0xFEDCBA9876543210u},
        {"\"abcdefgh\"", 0x6162636465666768u},
        {Cp("\"я\""), 0xFF},
        {"\"\"", 0},
        {"4\"\"", 0},
        {"3\"\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.representation);
        const CValue set = FromElementwise(c.representation);
        EXPECT_EQ(set.GetType(), ValueType::Set64);
        EXPECT_EQ(set.Bits(), c.bits);
    }
    // The text is padded with zeros to 16 hexadecimal digits, the full 64 bits.
    EXPECT_EQ(FromElementwise("4\"1F\"").ToString(), "000000000000001F");
}

// The first three cases pass the 64-bit limit: nine bytes are 72 bits, 17 hexadecimal digits are
// 68, and 65 binary digits are one too many. Thirty digits under the prefix 3 are still reported
// as a bad format, so the prefix is judged before the length.
TEST(Elementwise, SetRefusals) {
    const struct {
        std::string representation;
        const char* message;
    } cases[] = {
        {"\"abcdefghi\"", grammar::kSetTooLong},
        {"4\"0123456789abcdef0\"", grammar::kSetTooLong},
        {"1\"" + std::string(65, '1') + "\"", grammar::kSetTooLong},
        {"3\"17\"", grammar::kInvalidElementwiseFormat},
        {"3\"" + std::string(30, '1') + "\"", grammar::kInvalidElementwiseFormat},
        {"\"abc", grammar::kInvalidElementwiseFormat},
        {"", grammar::kInvalidElementwiseFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.representation);
        EXPECT_EQ(Refusal([&] { FromElementwise(c.representation); }), c.message);
    }
}

// Wide elements gather characters with the first one highest: 1"0110" at width 4 is 6. Narrow
// elements split a character from its lowest bits up: byte 0x81 at width 4 gives 1, then 8. A
// short last group keeps its plain value, so 4"1F3" at width 8 ends in 3, not 0x30.
TEST(Elementwise, Arrays) {
    const struct {
        std::string representation;
        int width;
        std::vector<int32_t> elements;
    } cases[] = {
        {"\"AB\"", 8, {'A', 'B'}},
        {"8\"AB\"", 8, {'A', 'B'}},
        {"4\"1F\"", 4, {1, 15}},
        {"4\"1F\"", 8, {0x1F}},
        {"4\"1F3\"", 8, {0x1F, 3}},
        {"1\"0110\"", 4, {6}},
        {"4\"8\"", 1, {0, 0, 0, 1}},
        {"\"\x81\"", 4, {1, 8}},
        {"\"\x81\"", 1, {1, 0, 0, 0, 0, 0, 0, 1}},
        {Cp("\"абв\""), 8, {0xE0, 0xE1, 0xE2}},
        {"\"\"", 8, {}},
        {"1\"\"", 1, {}},
        {"3\"\"", 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.representation + " / " + std::to_string(c.width));
        EXPECT_EQ(Elements(c.representation, c.width), c.elements);
    }
    // Three characters of eight bits each make 24 one-bit elements.
    EXPECT_EQ(Elements(Cp("\"абв\""), 1).size(), 24u);
}

// When a constructor throws, the object's destructor does not run, so the constructor itself must
// give back whatever it has counted. The total is compared with its earlier value, which need not
// be zero.
TEST(Elementwise, ArrayRefusalsLeaveNothingAllocated) {
    const int64_t before = CVMArray::ElementsAlive();
    EXPECT_EQ(Refusal([] { CVMArray("3\"17\"", 8); }), grammar::kInvalidElementwiseFormat);
    EXPECT_EQ(Refusal([] { CVMArray("\"ab\"", 0); }), grammar::kInvalidElementwiseFormat);
    EXPECT_EQ(CVMArray::ElementsAlive(), before);
}

TEST(Elementwise, ArrayConstantsThroughTheCompiler) {
    const CCompileOutcome outcome = support::Compile(
        "программа ф32 x; x := стр8 \"абв\"; x := стр1 \"абв\"; x := стр4 1\"0110\"; "
        "x := стр1 4\"8\"; x := стр8 3\"\" конец");
    ASSERT_TRUE(outcome.Succeeded());
    const int lengths[] = {3, 24, 1, 4, 0};
    for (int i = 0; i < 5; ++i) {
        // The declaration of x takes commands 0 and 1, and each assignment is a Load and a Store.
        // The five constants are therefore at 2, 4, 6, 8 and 10.
        const CVMCommand& load = outcome.commands[2 + 2 * i];
        ASSERT_EQ(load.opcode, Opcode::Load);
        EXPECT_EQ(load.operand.AsArray()->GetElementCount(), lengths[i]);
    }
    // Command 6 loads the third constant, 1"0110" in four-bit elements, whose single element is 6.
    EXPECT_EQ(outcome.commands[6].operand.AsArray()->Element(0).Number(), 6);
}

} // namespace
