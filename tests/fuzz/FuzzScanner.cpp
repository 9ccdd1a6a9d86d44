// The scanner over arbitrary bytes, with and without comments as tokens: every token lies inside
// the text, positions only move forward, and the scan ends in EndOfText or one EGrammar.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool skipComments : {true, false}) {
        CScanner scanner(text);
        scanner.SetSkipComments(skipComments);
        int32_t line = 1, column = 1;
        try {
            for (size_t tokens = 0; tokens <= size + 1; ++tokens) {
                const TokenKind kind = scanner.NextToken();
                if (scanner.GetTokenStart() + scanner.GetTokenLength() > size)
                    std::abort();
                if (scanner.GetLine() < line ||
                    (scanner.GetLine() == line && scanner.GetColumn() < column))
                    std::abort();
                line = scanner.GetLine();
                column = scanner.GetColumn();
                if (kind == TokenKind::EndOfText)
                    return 0;
            }
            std::abort(); // more tokens than characters: the scanner stopped moving
        } catch (const EGrammar&) {
        }
    }
    return 0;
}
