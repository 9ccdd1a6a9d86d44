// The fixed texts of every compile error, Windows-1251, from GrammarMessages.def, with the help
// topic that explains each and what each is about.
#pragma once

#include <cstring>

#include "text/Cp1251.h"

namespace grammar {

#define KAVRO_GRAMMAR_MESSAGE(name, text, topic, subject, detail)                                  \
    inline constexpr const char* name = text##_cp;
#include "GrammarMessages.def"
#undef KAVRO_GRAMMAR_MESSAGE

// Every one of them, for the tests and the help that must know them all.
inline constexpr const char* kAllMessages[] = {
#define KAVRO_GRAMMAR_MESSAGE(name, text, topic, subject, detail) name,
#include "GrammarMessages.def"
#undef KAVRO_GRAMMAR_MESSAGE
};

// What a message is about beyond the place where the rule gave up (GrammarMessages.def).
enum class Subject { Place, Name, Semicolon, Keyword, ClosingKeyword };

struct CMessageFacts {
    const char* text;
    const char* topic; // the id of a topic of kvr.hlp
    Subject subject;
    const char* detail; // Windows-1251; see GrammarMessages.def
};

inline constexpr CMessageFacts kMessageFacts[] = {
#define KAVRO_GRAMMAR_MESSAGE(name, text, topic, subject, detail)                                  \
    {name, topic, Subject::subject, detail##_cp},
#include "GrammarMessages.def"
#undef KAVRO_GRAMMAR_MESSAGE
};

// The facts of a message of the table (by its text: two spellings may share a pointer or not);
// none for any other text.
inline const CMessageFacts* FactsOf(const char* message) {
    if (message == nullptr)
        return nullptr;
    for (const CMessageFacts& facts : kMessageFacts)
        if (facts.text == message || std::strcmp(facts.text, message) == 0)
            return &facts;
    return nullptr;
}

// The help topic that explains a compile error; empty for a text that is none.
inline const char* HelpTopic(const char* message) {
    const CMessageFacts* facts = FactsOf(message);
    return facts != nullptr ? facts->topic : "";
}

} // namespace grammar
