// The rule by which a program file is UTF-8 or Windows-1251, the conversion both ways, and the
// refusal of what Windows-1251 cannot hold, with its place as the editor shows it.
#include <gtest/gtest.h>

#include "text/Cp1251.h"
#include "text/SourceEncoding.h"

namespace {

// Default-constructed, so the tests also pin the default: Windows-1251 without a mark.
constexpr CSourceFormat kCp1251{};
constexpr CSourceFormat kUtf8{SourceEncoding::Utf8, false};
constexpr CSourceFormat kUtf8Mark{SourceEncoding::Utf8, true};

// A row is used in both directions: `bytes` must decode to `text`, and `text` encoded in `format`
// must give `bytes` again.
struct CReadCase {
    const char* what;
    std::string bytes;
    CSourceFormat format;
    std::string text; // Windows-1251
};

// UTF-8 needs the mark, or a whole file of valid sequences with at least one beyond ASCII; one bad
// byte sends the file to Windows-1251. So D0 A8, which is also two Windows-1251 characters, reads
// as the one letter Ш, while D0 BF FF stays three bytes. The literals after the mark are split
// because a hex escape would swallow a following "a" as another digit, and the NUL row gives its
// length because a plain literal would end at its first byte.
const CReadCase kReadCases[] = {
    {"ASCII alone", "a := 1", kCp1251, "a := 1"},
    {"an empty file", "", kCp1251, ""},
    {"Cyrillic in Windows-1251", "\xef\xf0\xee", kCp1251, "про"_cp},
    {"Cyrillic in UTF-8", "\xd0\xbf\xd1\x80\xd0\xbe", kUtf8, "про"_cp},
    {"UTF-8 without a Cyrillic letter", "x \xc2\xab\xc2\xbb \xe2\x84\x96", kUtf8, "x «» №"_cp},
    {"the byte-order mark, ASCII after it",
     "\xef\xbb\xbf"
     "a",
     kUtf8Mark, "a"},
    {"the byte-order mark alone", "\xef\xbb\xbf", kUtf8Mark, ""},
    {"the mark and Cyrillic", "\xef\xbb\xbf\xd0\xaf\r\n\xd1\x91", kUtf8Mark, "Я\r\nё"_cp},
    {"bytes that are no UTF-8 stay Windows-1251", "\xd0\xbf\xff", kCp1251, "\xd0\xbf\xff"},
    {"an overlong form is no UTF-8", "\xc0\xaf", kCp1251, "\xc0\xaf"},
    {"a surrogate is no UTF-8", "\xed\xa0\x80", kCp1251, "\xed\xa0\x80"},
    {"a sequence cut at the end", "\xd0", kCp1251, "\xd0"},
    {"Windows-1251 that reads as UTF-8 is UTF-8", "\xd0\xa8", kUtf8, "Ш"_cp},
    {"the mark's bytes later on are Windows-1251", "a\xef\xbb\xbf\xff", kCp1251,
     "a\xef\xbb\xbf\xff"},
    {"NUL and line ends pass", std::string("\0\r\n\xd0\x96\r", 6), kUtf8,
     std::string("\0\r\n\xc6\r", 5)},
};

TEST(SourceEncoding, TheRuleAndTheText) {
    for (const CReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        // Detection alone and decoding without a given format must come to the same answer.
        EXPECT_EQ(DetectSourceFormat(c.bytes), c.format);
        const CDecodedSource source = DecodeSource(c.bytes);
        EXPECT_FALSE(source.refusal.has_value());
        EXPECT_EQ(source.format, c.format);
        EXPECT_EQ(source.text, c.text);
        // And the text goes back to the file's own bytes.
        EXPECT_EQ(EncodeSource(source.text, source.format), c.bytes);
    }
}

// Lines and columns count from 1, and a column is one decoded character, however many bytes it
// took.
struct CRefusalCase {
    const char* what;
    std::string bytes;
    int32_t line, column;
    // The code point that Windows-1251 lacks, or -1 where the bytes form no UTF-8 character.
    long character;
    // The offending byte when `character` is -1, otherwise 0.
    unsigned char byte;
};

const CRefusalCase kRefusalCases[] = {
    {"an arrow on the first line", "a \xe2\x86\x92", 1, 3, 0x2192, 0},
    {"after Cyrillic, each letter one column", "\xd0\xbf\xd1\x80\xf0\x9f\x98\x80", 1, 3, 0x1F600,
     0},
    {"on the third line, lines ended by LF", "a\nb\n  \xe2\x86\x92", 3, 3, 0x2192, 0},
    {"CR LF ends one line", "a\r\n\r\nx\xe2\x86\x92", 3, 2, 0x2192, 0},
    {"a lone CR ends a line", "a\rb\xe2\x86\x92", 2, 2, 0x2192, 0},
    {"a tab is one column", "\tb\xe2\x86\x92", 1, 3, 0x2192, 0},
    {"the mark is no column", "\xef\xbb\xbf\xe2\x86\x92", 1, 1, 0x2192, 0},
    {"a second mark has no byte",
     "\xef\xbb\xbf"
     "a\xef\xbb\xbf",
     1, 2, 0xFEFF, 0},
    {"a control character Windows-1251 lacks", "\xc2\x98", 1, 1, 0x98, 0},
    {"after the mark, bytes that are no UTF-8",
     "\xef\xbb\xbf"
     "ab\ncd\xff",
     2, 3, -1, 0xFF},
    {"after the mark, Windows-1251 Cyrillic", "\xef\xbb\xbf\xef\xf0\xee", 1, 1, -1, 0xEF},
};

TEST(SourceEncoding, WhatWindows1251CannotHoldIsRefusedAtItsPlace) {
    for (const CRefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.what);
        const CDecodedSource source = DecodeSource(c.bytes);
        // An assertion that stops the test, since the lines below read through the optional.
        ASSERT_TRUE(source.refusal.has_value());
        EXPECT_EQ(source.refusal->line, c.line);
        EXPECT_EQ(source.refusal->column, c.column);
        EXPECT_EQ(source.refusal->character, c.character);
        EXPECT_EQ(source.refusal->byte, c.byte);
        // A refused file gives no partial text, not even the part before the refused place.
        EXPECT_EQ(source.text, "");
    }
}

TEST(SourceEncoding, TheRefusalSaysWhereAndWhat) {
    // The message comes in Windows-1251 and is turned to UTF-8 to match the literals here. The
    // code point is written with four hex digits here and with five for U+1F600 below.
    EXPECT_EQ(cp1251::ToUtf8(SourceRefusalText({12, 5, 0x2192, 0})),
              "Строка 12, столбец 5: символа U+2192 нет в кодировке Windows-1251, в которой "
              "хранится текст программы.");
    EXPECT_EQ(cp1251::ToUtf8(SourceRefusalText({1, 1, 0x1F600, 0})),
              "Строка 1, столбец 1: символа U+1F600 нет в кодировке Windows-1251, в которой "
              "хранится текст программы.");
    // A character of -1 chooses the other sentence, which names the byte.
    EXPECT_EQ(cp1251::ToUtf8(SourceRefusalText({2, 3, -1, 0xFF})),
              "Строка 2, столбец 3: байт 0xFF не является частью символа UTF-8, а файл "
              "начинается с метки UTF-8.");
}

// Every byte of the code page but 0x98, which stands for no character.
std::string EveryCharacter() {
    std::string text;
    // An int counter, because an unsigned char would never reach 256. Zero is left out as well,
    // which makes 254 characters; the read table has a row for NUL.
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)
            text += static_cast<char>(b);
    return text;
}

TEST(SourceEncoding, EveryCharacterGoesThereAndBackInEachFormat) {
    const std::string text = EveryCharacter();
    for (const CSourceFormat format : {kCp1251, kUtf8, kUtf8Mark}) {
        const std::string bytes = EncodeSource(text, format);
        EXPECT_EQ(bytes.starts_with("\xef\xbb\xbf"), format.byteOrderMark);
        // The text is recognisable in each format: its high bytes begin with a bare 0x80, which no
        // UTF-8 sequence can start with, and its UTF-8 form has characters beyond ASCII even
        // without the mark.
        EXPECT_EQ(DetectSourceFormat(bytes), format);
        const CDecodedSource source = DecodeSource(bytes, format);
        EXPECT_FALSE(source.refusal.has_value());
        EXPECT_EQ(source.text, text);
    }
    EXPECT_EQ(EncodeSource("Я"_cp, kUtf8), "\xd0\xaf");
    EXPECT_EQ(EncodeSource("Я"_cp, kCp1251), "\xdf");
}

// A text kept in a known format is read in it, never guessed: ASCII kept as UTF-8 stays UTF-8.
TEST(SourceEncoding, AKnownFormatIsTakenAsItIs) {
    // Detection would call this lone "a" Windows-1251.
    const CDecodedSource ascii = DecodeSource("a", kUtf8);
    EXPECT_EQ(ascii.format, kUtf8);
    EXPECT_EQ(ascii.text, "a");
    // The same two bytes would be detected as UTF-8 and read as Я; the given format keeps them as
    // two characters.
    EXPECT_EQ(DecodeSource("\xd0\xaf", kCp1251).text, "\xd0\xaf");
    EXPECT_EQ(DecodeSource("\xef\xbb\xbf\xd0\xaf", kUtf8Mark).text, "Я"_cp);
}

TEST(SourceEncoding, NamesAsTheStatusBarShowsThem) {
    EXPECT_STREQ(SourceEncodingName(SourceEncoding::Windows1251), "Windows-1251");
    EXPECT_STREQ(SourceEncodingName(SourceEncoding::Utf8), "UTF-8");
}

} // namespace
