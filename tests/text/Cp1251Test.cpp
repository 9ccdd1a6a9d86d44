#include <gtest/gtest.h>

#include "text/Cp1251.h"

namespace {

// The UTF-8 of one byte, one code point at a time.
std::string Slowly(unsigned char byte) {
    std::string out;
    cp1251::AppendUtf8(out, cp1251::ToUnicode(byte));
    return out;
}

TEST(Cp1251, EveryByteBecomesTheUtf8OfItsCodePoint) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cp1251::ToUtf8(byte), Slowly(static_cast<unsigned char>(b))) << "byte " << b;
    }
}

TEST(Cp1251, AppendingKeepsWhatWasThereAndJoinsTheForms) {
    std::string all, expected = "x";
    for (int b = 255; b >= 0; --b) {
        all += static_cast<char>(b);
        expected += Slowly(static_cast<unsigned char>(b));
    }
    std::string out = "x";
    cp1251::AppendAsUtf8(out, all);
    EXPECT_EQ(out, expected);
    cp1251::AppendAsUtf8(out, "");
    EXPECT_EQ(out, expected);
}

TEST(Cp1251, TheFormsOfEachLength) {
    EXPECT_EQ(cp1251::ToUtf8("A"), "A");
    EXPECT_EQ(cp1251::ToUtf8("\xC0\xFF"), "\xD0\x90\xD1\x8F");         // А я
    EXPECT_EQ(cp1251::ToUtf8("\xB9\x98"), "\xE2\x84\x96\xEF\xBF\xBD"); // № and 0x98's replacement
}

} // namespace
