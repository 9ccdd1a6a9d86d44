#include "CScanner.h"

#include <unordered_map>

#include "CharacterClasses.h"
#include "EGrammar.h"
#include "GrammarMessages.h"
#include "text/Cp1251.h"

using chars::IsDigit;
using chars::IsLetter;

namespace {

struct CSpelling {
    std::string_view text;
    TokenKind kind;
};

// The operator spellings of the kind table; the longest one that stands at the reading position
// wins.
constexpr CSpelling kOperators[] = {
#define KAVRO_TOKEN(number, name, spelling) {spelling, TokenKind::name},
#include "TokenKinds.def"
#undef KAVRO_TOKEN
};

// Built on first use and shared: the editor makes a scanner for every repaint.
const std::unordered_map<std::string_view, TokenKind>& Keywords() {
    static const std::unordered_map<std::string_view, TokenKind> keywords = {
#define KAVRO_KEYWORD(number, name, spelling) {spelling##_cp, TokenKind::name},
#include "Keywords.def"
#undef KAVRO_KEYWORD
    };
    return keywords;
}

[[noreturn]] void SyntaxError() {
    throw EGrammar(grammar::kSyntaxError);
}

} // namespace

CScanner::CScanner(std::string_view source) : text(source) {}

CScanner::CScanner(std::string&& source) : text(std::move(source)) {}

TokenKind CScanner::NextToken() {
    // Before any white space is passed: line and column still stand just after the current token.
    state.previousToken = state.token;
    state.previousStart = state.tokenStart;
    state.previousLength = state.tokenLength;
    state.previousLine = state.line;
    state.previousColumn = state.column;
    do {
        state.token = ReadToken();
    } while (skipComments && state.token == TokenKind::Comment);
    return state.token;
}

void CScanner::Expect(TokenKind kind, const char* message) {
    if (state.token != kind)
        throw EGrammar(message);
    NextToken();
}

void CScanner::CheckNotInnerZero() const {
    if (Current() == 0 && !AtEnd())
        SyntaxError();
}

TokenKind CScanner::ReadToken() {
    state.tokenLength = 0;
    while (chars::IsWhiteSpace(Current()))
        Advance();
    state.tokenStart = state.pos;
    state.tokenLine = state.line;
    state.tokenColumn = state.column;
    const unsigned char c = Current();
    if (c == '%')
        return ReadComment();
    if (IsLetter(c))
        return ReadWord();
    if (c == '"')
        return ReadRepresentation();
    if (IsDigit(c))
        return At(state.pos + 1) == '"' ? ReadFormattedRepresentation() : ReadNumber();
    if (c == 0) {
        CheckNotInnerZero();
        return TokenKind::EndOfText; // pos stays, so every further call ends here again
    }
    return ReadOperator();
}

// "%" up to the end of the line, or "%*" up to the next "%*"; the end of the text ends either.
TokenKind CScanner::ReadComment() {
    Consume();
    if (Current() == '*') {
        Consume();
        while (!(Current() == '%' && At(state.pos + 1) == '*')) {
            CheckNotInnerZero();
            if (AtEnd())
                return TokenKind::Comment;
            Consume();
        }
        Consume();
        Consume();
        return TokenKind::Comment;
    }
    for (;;) {
        CheckNotInnerZero();
        if (AtEnd())
            return TokenKind::Comment;
        const unsigned char c = Current();
        Consume();
        if (c == '\n')
            return TokenKind::Comment;
    }
}

TokenKind CScanner::ReadWord() {
    while (IsLetter(Current()) || IsDigit(Current()))
        Consume();
    const auto& keywords = Keywords();
    const auto keyword = keywords.find(TokenText());
    return keyword != keywords.end() ? keyword->second : TokenKind::Identifier;
}

// A double quote, any characters, a double quote.
TokenKind CScanner::ReadRepresentation() {
    Consume();
    while (Current() != '"') {
        if (Current() == 0)
            SyntaxError(); // unterminated, or a zero byte inside
        Consume();
    }
    Consume();
    return TokenKind::ElementwiseConstant;
}

// A format digit, a double quote, the digits of that format, a double quote.
TokenKind CScanner::ReadFormattedRepresentation() {
    const unsigned char format = Current();
    Consume();
    Consume();
    bool (*inFormat)(unsigned char) = nullptr;
    switch (format) {
    case '1': inFormat = chars::IsBinaryDigit; break;
    case '3': inFormat = chars::IsOctalDigit; break;
    case '4': inFormat = chars::IsHexDigit; break;
    case '8': inFormat = [](unsigned char c) { return c != '"' && c != 0; }; break;
    default: SyntaxError();
    }
    while (inFormat(Current()))
        Consume();
    if (Current() != '"')
        SyntaxError();
    Consume();
    return TokenKind::ElementwiseConstant;
}

// Digits, then an optional fraction and an optional exponent; the exponent's sign need not be
// followed by digits.
TokenKind CScanner::ReadNumber() {
    while (IsDigit(Current()))
        Consume();
    TokenKind kind = TokenKind::IntegerConstant;
    if (Current() == '.') {
        if (!IsDigit(At(state.pos + 1)))
            SyntaxError();
        Consume();
        while (IsDigit(Current()))
            Consume();
        kind = TokenKind::RealConstant;
    }
    if (Current() == 'e' || Current() == 'E') {
        Consume();
        const unsigned char c = Current();
        if (!IsDigit(c) && c != '+' && c != '-')
            SyntaxError();
        Consume();
        while (IsDigit(Current()))
            Consume();
        kind = TokenKind::RealConstant;
    }
    return kind;
}

TokenKind CScanner::ReadOperator() {
    const std::string_view rest = std::string_view(text).substr(state.pos);
    const CSpelling* best = nullptr;
    for (const CSpelling& op : kOperators) {
        if (op.text.empty() || (best != nullptr && op.text.size() <= best->text.size()))
            continue;
        if (rest.starts_with(op.text))
            best = &op;
    }
    if (best == nullptr)
        SyntaxError(); // an unknown character, left unconsumed
    for (std::size_t i = 0; i < best->text.size(); ++i)
        Consume();
    return best->kind;
}
