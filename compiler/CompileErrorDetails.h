// What a compile error's box says beside the message the system has always shown, worked out
// from the scanner where the error stopped it: the place and the token at which the rule gave up,
// the name a message is about, where a mark expected after a statement that ended on an earlier
// line probably belongs, and a sentence about a construct the grammar could not take. All texts
// Windows-1251.
#pragma once

#include <cstdint>
#include <string>

class CScanner;

struct CCompileErrorDetails {
    // "Строка 12, столбец 13: компилятор остановился на «печатьмс»."; at the end of the text, that
    // the compiler came to it.
    std::string place;
    // The token at which the rule gave up, as written, or the character the scanner refused;
    // empty at the end of the text.
    std::string token;
    // A message about a name: the identifier, and a sentence about it.
    std::string name;
    std::string nameNote;
    // A ";" or keyword expected after what ended on an earlier line: the place just after that,
    // 1-based (0 when there is none), where the caret goes, and the sentence that says the mark
    // is probably missing there.
    int32_t markLine = 0;
    int32_t markColumn = 0;
    std::string markNote;
    // What the construct there should look like, where the grammar can tell; may be empty.
    std::string hint;
};

// Of the error `message` raised with the scanner standing where it stopped.
CCompileErrorDetails DescribeCompileError(const CScanner& scanner, const char* message);
