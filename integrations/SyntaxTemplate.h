// Filling a syntax-file template with the language's tables.
//
// A line holding @KEYWORD@ or @FUNCTION@ stands for one line per keyword or system function.
// Inline,
// @KEYWORDS@ and @FUNCTIONS@ are the words as an alternation (a|b|…), @LETTERS@, @DIGITS@,
// @SPACES@ and @OPERATORS@ the contents of a character class, @DIGIT_FORMATS@ and @TEXT_FORMAT@
// the representations' formats, and @VERSION@ the project's version. What goes in is escaped for
// the file it goes into: XML or JSON text, Vim's patterns, or as it is.
#pragma once

#include <string>
#include <string_view>

#include "SyntaxTables.h"

enum class SyntaxEscape { None, Xml, Json, Vim };

// The escape that a file of that name needs: .xml and .lang are XML, .json and .js JSON, .vim
// Vim.
SyntaxEscape EscapeForFile(std::string_view fileName);

// False, with the unknown placeholder in `error`, when the template names one that is not above.
bool FillSyntaxTemplate(std::string_view text, const CSyntaxTables& tables,
                        std::string_view version, SyntaxEscape escape, std::string& out,
                        std::string& error);
