// The kinds of token, with the fixed numbers by which the compiler and the editor's colouring
// tell them apart.
#pragma once

#include <cstdint>

enum class TokenKind : int32_t {
    None = 0, // before the first token
#define KAVRO_TOKEN(number, name, spelling) name = number,
#include "TokenKinds.def"
#undef KAVRO_TOKEN
#define KAVRO_KEYWORD(number, name, spelling) name = number,
#include "Keywords.def"
#undef KAVRO_KEYWORD
};

// Every keyword's kind is at least this; the colouring relies on it.
inline constexpr TokenKind kFirstKeyword = TokenKind::Program;
