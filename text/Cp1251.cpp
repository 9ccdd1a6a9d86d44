#include "Cp1251.h"

#include <bit>
#include <cstring>

namespace cp1251 {

// The first byte carries the length and the top bits, each later byte six bits more: 0x0416 gives
// 0xD0 (0xC0 | 0x10) and 0x96 (0x80 | 0x16).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Each byte's UTF-8 form in one word, its bytes from the lowest and its length in the highest:
// three bytes at most (the code page's code points are all below 0x800 but for a few marks of
// punctuation and the replacement character).
constexpr auto kUtf8Forms = [] {
    std::array<uint32_t, 256> forms{};
    for (int b = 0; b < 256; ++b) {
        const uint32_t c = ToUnicode(static_cast<unsigned char>(b));
        uint32_t& f = forms[static_cast<std::size_t>(b)];
        if (c < 0x80)
            f = c | 1u << 24;
        else if (c < 0x800)
            f = (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
        else
            f = (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 |
                3u << 24;
    }
    return forms;
}();

} // namespace

void AppendAsUtf8(std::string& out, std::string_view text) {
    static_assert(std::endian::native == std::endian::little);
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size() + 1); // room for the longest forms and a whole last word
    char* to = out.data() + start;
    for (const char ch : text) {
        const uint32_t f = kUtf8Forms[static_cast<unsigned char>(ch)];
        std::memcpy(to, &f, sizeof f); // the whole word: the next form writes over its rest
        to += f >> 24;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    AppendAsUtf8(out, text);
    return out;
}

namespace {

// What has no byte is dropped when `mark` is below zero, else becomes that byte.
std::string Encode(std::string_view utf8, int mark) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t ascii = i;
        while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80)
            ++i;
        out.append(utf8, ascii, i - ascii); // the same bytes either way, at once
        if (i == utf8.size())
            break;
        // Moves i past the whole sequence, or past one byte when it is malformed, so the loop
        // always advances.
        const long c = DecodeUtf8(utf8, i);
        const int b = c < 0 ? -1 : FromUnicode(static_cast<char32_t>(c));
        if (b >= 0)
            out += static_cast<char>(b);
        else if (mark >= 0)
            out += static_cast<char>(mark);
    }
    return out;
}

} // namespace

std::string FromUtf8(std::string_view utf8) {
    return Encode(utf8, -1);
}

std::string FromUtf8Marked(std::string_view utf8, char mark) {
    // Without the cast a mark of 0x80 or above could turn negative and mean "drop".
    return Encode(utf8, static_cast<unsigned char>(mark));
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char ch : text)
        out += static_cast<char16_t>(ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (const char16_t c : utf16) {
        const int b = FromUnicode(c); // surrogates have no byte and drop out
        if (b >= 0)
            out += static_cast<char>(b);
    }
    return out;
}

} // namespace cp1251
