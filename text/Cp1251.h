// Windows-1251, the one code page of every string inside Kavro. The table converts at the edges
// (drawing, keys, clipboard, the runner's streams); the _cp literal converts our own texts while
// compiling, so that messages, keywords and names are 1251 bytes like the user's program text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp1251 {

// Unicode code points of the bytes 0x80-0xFF; 0 marks 0x98, which has none.
inline constexpr char32_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point of a byte; 0x98 gives the replacement character.
constexpr char32_t ToUnicode(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    const char32_t c = kHighHalf[byte - 0x80];
    return c != 0 ? c : kReplacement;
}

// The byte of a code point, or -1 when Windows-1251 has none.
constexpr int FromUnicode(char32_t c) {
    if (c < 0x80)
        return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<int>(c - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (kHighHalf[i] == c && c != 0)
            return 0x80 + i;
    return -1;
}

// The code point a letter's small form has; any other code point is its own.
constexpr char32_t ToLowerCodePoint(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c == 0x0490)
        return 0x0491;
    return c;
}

inline constexpr auto kLowerCase = [] {
    std::array<unsigned char, 256> lower{};
    for (int b = 0; b < 256; ++b) {
        const int to = FromUnicode(ToLowerCodePoint(ToUnicode(static_cast<unsigned char>(b))));
        lower[static_cast<std::size_t>(b)] = static_cast<unsigned char>(to >= 0 ? to : b);
    }
    return lower;
}();

// The small form of a byte: the Latin letters and every Cyrillic letter of the code page (А-Я,
// Ё and the others) have one; any other byte is its own.
constexpr unsigned char ToLower(unsigned char byte) {
    return kLowerCase[byte];
}

// What words are made of: Latin and Cyrillic letters, digits and "_".
constexpr bool IsWordChar(unsigned char byte) {
    const char32_t c = ToUnicode(byte);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0x0400 && c <= 0x045F) || c == 0x0490 || c == 0x0491;
}

// Decodes one UTF-8 sequence at text[i], advancing i; returns -1 (and advances one byte) when
// the bytes are not well-formed UTF-8.
constexpr long DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    if (i + extra >= text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += extra + 1;
    return static_cast<long>(c);
}

void AppendUtf8(std::string& out, char32_t c);
// Windows-1251 text appended to `out` as UTF-8, in one pass through a table of the bytes' forms.
void AppendAsUtf8(std::string& out, std::string_view text);

// Edge conversions. Characters without a 1251 byte are dropped; bytes without a code point
// (0x98) become the replacement character.
std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);
// Text from outside that must lose nothing unseen (a line of input): every byte that is not
// well-formed UTF-8, and every character without a 1251 byte, becomes `mark`.
std::string FromUtf8Marked(std::string_view utf8, char mark = '?');
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view utf16);

// --- compile-time conversion of our own texts ---------------------------------------------

template <std::size_t N>
struct Utf8Literal {
    char text[N];
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

template <std::size_t N>
constexpr std::size_t EncodedLength(const Utf8Literal<N>& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < N - 1; ++n)
        if (DecodeUtf8(s.View(), i) < 0)
            throw "malformed UTF-8 in a literal";
    return n;
}

template <Utf8Literal S>
inline constexpr auto kEncoded = [] {
    std::array<char, EncodedLength(S) + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < S.View().size();) {
        const int b = FromUnicode(static_cast<char32_t>(DecodeUtf8(S.View(), i)));
        if (b < 0)
            throw "character without a Windows-1251 byte in a literal";
        out[n++] = static_cast<char>(b);
    }
    return out;
}();

} // namespace cp1251

// "текст"_cp: the Windows-1251 bytes of a literal written in UTF-8, as a static NUL-terminated
// text.
template <cp1251::Utf8Literal S>
constexpr const char* operator""_cp() {
    return cp1251::kEncoded<S>.data();
}
