// The scanner's character classes over Windows-1251 bytes, taken as unsigned.
#pragma once

namespace chars {

// Latin A-Z, a-z and the Cyrillic А-я (0xC0-0xFF); not "ё"/"Ё", not "_".
constexpr bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
}
constexpr bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsWhiteSpace(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
constexpr bool IsBinaryDigit(unsigned char c) {
    return c == '0' || c == '1';
}
constexpr bool IsOctalDigit(unsigned char c) {
    return c >= '0' && c <= '7';
}
constexpr bool IsHexDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// The value of a hexadecimal digit; -1 for any other character.
constexpr int HexDigitValue(unsigned char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace chars
