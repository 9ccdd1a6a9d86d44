// The language's words and character classes as other editors' syntax files take them: UTF-8,
// classes as the contents of a regular expression's brackets. Made from the scanner's own tables
// (keywords, token spellings, character classes) and the system functions, so that a new keyword
// or operator reaches every editor.
#pragma once

#include <string>
#include <vector>

struct CSyntaxTables {
    std::vector<std::string> keywords;
    std::vector<std::string> functions; // the system functions' names
    std::string letters;                // a word: a letter, then letters and digits
    std::string digits;
    std::string spaces;
    std::string operators; // every character of an operator's spelling
    // The representations whose digits lie on one line, as an alternation: 1"[01]*"|…
    std::string digitFormats;
    std::string textFormat; // the format digit whose representation holds any text, like "…"
};

CSyntaxTables LanguageSyntaxTables();
