#pragma once

#include <string>

#include "CVMCommand.h"
#include "text/Cp1251.h"

// The title the report goes under, in the IDE's box and on kavro-run's standard error.
inline constexpr const char* kRunTimeErrorTitle = "Ошибка исполнения"_cp;

// The text by which a run-time error is reported: the failing command's line, listing name and
// operand, then the message; Windows-1251, lines separated by "\n".
std::string RunTimeReport(const CVMCommand& command, const char* message);
