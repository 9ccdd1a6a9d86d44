// The one plain sentence a beginner reads first about a run-time error ("Деление на ноль в строке
// 5."), and the text of the error's box: the sentence above the report of the failing command.
// Windows-1251.
#pragma once

#include <string>

#include "vm/RunTimeFailure.h"

std::string RunTimeSentence(const CRunTimeFailure& failure);

// The sentence, a blank line, then the four lines of RunTimeReport.
std::string RunTimeErrorText(const CRunTimeFailure& failure);
