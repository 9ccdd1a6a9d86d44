// The encoder's bytes against an assembler's, for every instruction form it emits
// (X64Encodings.def).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vm/native/CX64Emitter.h"

namespace {

struct CEncoding {
    const char* assembly;
    void (*emit)(CX64Emitter&);
    const char* bytes;
};

// Each row of the included list becomes one entry. Its emission is wrapped in a lambda whose
// parameter is e, so rows must use that name, and the lambda captures nothing, which lets it
// convert to a plain function pointer.
const CEncoding kEncodings[] = {
#define KAVRO_ENCODING(assembly, emission, bytes)                                                  \
    {assembly, [](CX64Emitter& e) { emission; }, bytes},
#include "X64Encodings.def"
#undef KAVRO_ENCODING
};

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        if (!text.empty())
            text += ' ';
        text += digits;
    }
    return text;
}

TEST(X64Emitter, EncodesEveryFormAsTheAssemblerDoes) {
    for (const CEncoding& c : kEncodings) {
        // A new emitter for each row keeps earlier bytes out of the comparison.
        CX64Emitter e;
        c.emit(e);
        EXPECT_EQ(Hex(e.Bytes()), c.bytes) << c.assembly;
    }
}

} // namespace
