// The fixed texts of every run-time error, Windows-1251, from RunTimeMessages.def, with the help
// topic that explains each and its plain sentence.
#pragma once

#include <cstring>

#include "text/Cp1251.h"

namespace msg {

#define KAVRO_RUN_TIME_MESSAGE(name, text, topic, sentence)                                        \
    inline constexpr const char* name = text##_cp;
#include "RunTimeMessages.def"
#undef KAVRO_RUN_TIME_MESSAGE

// Every one of them, for the tests and the help that must know them all.
inline constexpr const char* kAllMessages[] = {
#define KAVRO_RUN_TIME_MESSAGE(name, text, topic, sentence) name,
#include "RunTimeMessages.def"
#undef KAVRO_RUN_TIME_MESSAGE
};

struct CMessageFacts {
    const char* text;
    const char* topic;    // the id of a topic of kvr.hlp
    const char* sentence; // Windows-1251, "@" for the line
};

inline constexpr CMessageFacts kMessageFacts[] = {
#define KAVRO_RUN_TIME_MESSAGE(name, text, topic, sentence) {name, topic, sentence##_cp},
#include "RunTimeMessages.def"
#undef KAVRO_RUN_TIME_MESSAGE
};

// The facts of a message of the table; none for any other text (a message a terminal made up).
inline const CMessageFacts* FactsOf(const char* message) {
    if (message == nullptr)
        return nullptr;
    for (const CMessageFacts& facts : kMessageFacts)
        if (facts.text == message || std::strcmp(facts.text, message) == 0)
            return &facts;
    return nullptr;
}

// The help topic that explains a run-time error; empty for a text that is none.
inline const char* HelpTopic(const char* message) {
    const CMessageFacts* facts = FactsOf(message);
    return facts != nullptr ? facts->topic : "";
}

// What the machine's last error says before there was one.
inline constexpr const char* kOk = "OK";

} // namespace msg
