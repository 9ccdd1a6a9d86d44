// The fixed texts of every run-time error, Windows-1251, from RunTimeMessages.def.
#pragma once

#include "text/Cp1251.h"

namespace msg {

#define KAVRO_RUN_TIME_MESSAGE(name, text) inline constexpr const char* name = text##_cp;
#include "RunTimeMessages.def"
#undef KAVRO_RUN_TIME_MESSAGE

// Every one of them, for the tests and the help that must know them all.
inline constexpr const char* kAllMessages[] = {
#define KAVRO_RUN_TIME_MESSAGE(name, text) name,
#include "RunTimeMessages.def"
#undef KAVRO_RUN_TIME_MESSAGE
};

// What the machine's last error says before there was one.
inline constexpr const char* kOk = "OK";

} // namespace msg
