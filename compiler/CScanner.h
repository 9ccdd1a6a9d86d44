// Turns the program text into tokens, one character at a time over its own copy of the text.
// Used by the compiler and, with comments returned as tokens, by the editor's colouring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TokenKind.h"

class CScanner {
public:
    // Copies the text; no token is read yet, the owner calls NextToken once before parsing.
    explicit CScanner(std::string_view source);
    // Takes the text given away, without a copy: a long text is then held once, not twice.
    explicit CScanner(std::string&& source);
    explicit CScanner(const char* source) : CScanner(std::string_view(source)) {}

    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;

    // Reads the next token and returns its kind; passes over comments while skipComments is set.
    // A lexical error raises EGrammar "Синтаксическая ошибка" and leaves the position at the
    // offending character.
    TokenKind NextToken();
    // Reads past the current token when it is `kind`, otherwise raises EGrammar with `message`.
    void Expect(TokenKind kind, const char* message);
    // The current token's characters; for a representation, format digit and quotes included.
    // Valid as long as the scanner.
    std::string_view TokenText() const {
        return std::string_view(text).substr(state.tokenStart, state.tokenLength);
    }

    // One token of look-ahead: the reading state is saved and restored as a whole; one state is
    // kept.
    void SaveState() noexcept { saved = state; }
    void RestoreState() noexcept { state = saved; }

    TokenKind GetToken() const noexcept { return state.token; }
    // Offset of the current token from the beginning of the text.
    std::size_t GetTokenStart() const noexcept { return state.tokenStart; }
    std::size_t GetTokenLength() const noexcept { return state.tokenLength; }
    // 1-based line and column of the next unread character: after the current token, where it
    // ends.
    int32_t GetLine() const noexcept { return state.line; }
    int32_t GetColumn() const noexcept { return state.column; }
    // 1-based line and column where the current token begins.
    int32_t GetTokenLine() const noexcept { return state.tokenLine; }
    int32_t GetTokenColumn() const noexcept { return state.tokenColumn; }
    // The token read before the current one (comments passed over do not count), and the line
    // and column just after it: what the compiler consumed last while it looks at the current
    // token. None, at line 1, column 1, before the second token.
    TokenKind GetPreviousToken() const noexcept { return state.previousToken; }
    std::string_view PreviousTokenText() const {
        return std::string_view(text).substr(state.previousStart, state.previousLength);
    }
    int32_t GetPreviousLine() const noexcept { return state.previousLine; }
    int32_t GetPreviousColumn() const noexcept { return state.previousColumn; }
    // The character at the reading position, where a lexical error leaves it; 0 at the end.
    unsigned char GetCurrentCharacter() const noexcept { return Current(); }
    bool AtEndOfText() const noexcept { return AtEnd(); }
    // The byte at `offset` of the text; 0 at and beyond its end.
    unsigned char CharacterAt(std::size_t offset) const noexcept {
        return offset < text.size() ? At(offset) : 0;
    }
    void SetSkipComments(bool skip) noexcept { skipComments = skip; }

private:
    struct CState {
        std::size_t pos = 0;
        std::size_t tokenStart = 0;
        std::size_t tokenLength = 0;
        int32_t line = 1;
        int32_t column = 1;
        TokenKind token = TokenKind::None;
        int32_t tokenLine = 1;
        int32_t tokenColumn = 1;
        TokenKind previousToken = TokenKind::None;
        std::size_t previousStart = 0;
        std::size_t previousLength = 0;
        int32_t previousLine = 1;
        int32_t previousColumn = 1;
    };

    // The byte at `at`; the terminating zero byte at the end. Never read beyond it.
    unsigned char At(std::size_t at) const noexcept { return static_cast<unsigned char>(text[at]); }
    unsigned char Current() const noexcept { return At(state.pos); }
    bool AtEnd() const noexcept { return state.pos == text.size(); }
    // Passes one character, counting it into the token.
    void Consume() noexcept {
        Advance();
        ++state.tokenLength;
    }
    // Passes one character, keeping the line and column of the next one.
    void Advance() noexcept {
        if (text[state.pos++] == '\n') {
            ++state.line;
            state.column = 1;
        } else {
            ++state.column;
        }
    }
    // A zero byte before the end of the text is refused where it stands.
    void CheckNotInnerZero() const;

    TokenKind ReadToken();
    TokenKind ReadComment();
    TokenKind ReadWord();
    TokenKind ReadRepresentation();
    TokenKind ReadFormattedRepresentation();
    TokenKind ReadNumber();
    TokenKind ReadOperator();

    std::string text; // its end is the zero byte that std::string keeps after the last character
    CState state;
    CState saved;
    bool skipComments = true;
};
