#include "Elementwise.h"

#include <cstdint>

#include "CharacterClasses.h"
#include "EGrammar.h"
#include "GrammarMessages.h"
#include "vm/CVMArray.h"

namespace {

// The format character and the content between the quotes of a representation as the scanner
// delivers it: a double quote, the content, a double quote; or a format character before them.
struct CRepresentation {
    char format;
    std::string_view content;
};

CRepresentation Split(std::string_view representation) {
    const bool bare = !representation.empty() && representation[0] == '"';
    const std::size_t start = bare ? 1 : 2;
    if (representation.size() < start + 1 || (!bare && representation[1] != '"'))
        throw EGrammar(grammar::kInvalidElementwiseFormat);
    const std::size_t closing = representation.find('"', start);
    if (closing == std::string_view::npos)
        throw EGrammar(grammar::kInvalidElementwiseFormat);
    return {bare ? '8' : representation[0], representation.substr(start, closing - start)};
}

// Bits per content character, or 0 for a format neither construction accepts.
int BitsPerCharacter(char format) {
    switch (format) {
    case '8': return 8;
    case '4': return 4;
    case '1': return 1;
    default: return 0;
    }
}

// The bits a content character stands for in its format.
uint32_t CharacterBits(char format, char c) {
    const auto byte = static_cast<unsigned char>(c);
    switch (format) {
    case '8': return byte;
    case '4': return static_cast<uint32_t>(chars::HexDigitValue(byte));
    default: return c == '1' ? 1u : 0u;
    }
}

// Refuses a non-empty content of an unknown format, and characters outside the format's digits.
void CheckContent(const CRepresentation& r) {
    if (r.content.empty())
        return;
    if (BitsPerCharacter(r.format) == 0)
        throw EGrammar(grammar::kInvalidElementwiseFormat);
    if (r.format == '4')
        for (const char c : r.content)
            if (!chars::IsHexDigit(static_cast<unsigned char>(c)))
                throw EGrammar(grammar::kInvalidElementwiseFormat);
}

} // namespace

CValue FromElementwise(std::string_view representation) {
    const CRepresentation r = Split(representation);
    CheckContent(r);
    const int bits = BitsPerCharacter(r.format);
    // Positions count from the least significant end: the last character has position 0.
    if (r.content.size() * static_cast<std::size_t>(bits) > 64)
        throw EGrammar(grammar::kSetTooLong);
    uint64_t set = 0;
    for (const char c : r.content)
        set = (set << bits) | CharacterBits(r.format, c); // fewer than 64 bits each
    return CValue::Set64(set);
}

CVMArray::CVMArray(std::string_view representation, int width) {
    const CRepresentation r = Split(representation);
    CheckContent(r);
    if (width < 1 || width > 32)
        throw EGrammar(grammar::kInvalidElementwiseFormat);
    const int bits = r.content.empty() ? 0 : BitsPerCharacter(r.format);
    const int64_t bitLength = static_cast<int64_t>(r.content.size()) * bits;
    const int64_t count = (bitLength + width - 1) / width;

    // Nothing may fail once the elements are counted as alive: the destructor would not run.
    try {
        Allocate(count, 1, nullptr);
    } catch (const ERunTime& error) {
        throw EGrammar(error.message); // at compile time, running out of room is a compile error
    }
    dims[0] = static_cast<int32_t>(count);

    // Characters enter an accumulator from the low end; full elements leave it from there, so
    // each character gives its least significant bits first.
    const uint64_t mask = (uint64_t{1} << width) - 1;
    uint64_t accumulator = 0;
    int pending = 0;
    int64_t e = 0;
    for (const char c : r.content) {
        accumulator = (accumulator << bits) | CharacterBits(r.format, c);
        pending += bits;
        while (pending >= width) {
            elements[e++] = CValue::Integer(static_cast<int32_t>(accumulator & mask));
            pending -= width;
            accumulator >>= width;
        }
    }
    if (pending > 0)
        elements[e] = CValue::Integer(static_cast<int32_t>(accumulator & mask));
}
