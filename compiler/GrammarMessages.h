// The fixed texts of every compile error, Windows-1251, from GrammarMessages.def.
#pragma once

#include "text/Cp1251.h"

namespace grammar {

#define KAVRO_GRAMMAR_MESSAGE(name, text) inline constexpr const char* name = text##_cp;
#include "GrammarMessages.def"
#undef KAVRO_GRAMMAR_MESSAGE

// Every one of them, for the tests and the help that must know them all.
inline constexpr const char* kAllMessages[] = {
#define KAVRO_GRAMMAR_MESSAGE(name, text) name,
#include "GrammarMessages.def"
#undef KAVRO_GRAMMAR_MESSAGE
};

} // namespace grammar
