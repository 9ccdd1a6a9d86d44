#pragma once

#include <string>

#include "CVMCommand.h"

// The text by which a run-time error is reported: the failing command's line, listing name and
// operand, then the message; Windows-1251, lines separated by "\n".
std::string RunTimeReport(const CVMCommand& command, const char* message);
