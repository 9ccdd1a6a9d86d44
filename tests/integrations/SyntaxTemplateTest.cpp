// Filling the syntax-file templates.
#include <gtest/gtest.h>

#include "integrations/SyntaxTemplate.h"

namespace {

// Fills short templates from one fixed set of tables and compares the whole output, then checks
// which escape a file name selects. The operators and digit formats contain brackets, backslashes,
// quotes, < and &, so the escapes give visibly different results.
CSyntaxTables Tables() {
    CSyntaxTables tables;
    tables.keywords = {"если", "то"};
    tables.functions = {"печать"};
    tables.operators = "\\[\\]<&";
    tables.digitFormats = "1\"[01]*\"";
    return tables;
}

struct CCase {
    const char* text;
    SyntaxEscape escape;
    const char* filled; // nullptr: refused
};

TEST(SyntaxTemplate, Filling) {
    // A line with @KEYWORD@ is repeated for each keyword, while @KEYWORDS@ joins them with "|" in
    // place. For the operators, Xml changes < and &, Json doubles the backslashes, and Vim drops
    // the one before "[" but keeps the one before "]". A lone @ passes through unchanged.
    const CCase cases[] = {
        {"<item>@KEYWORD@</item>\n", SyntaxEscape::Xml, "<item>если</item>\n<item>то</item>\n"},
        {"  @FUNCTION@ @VERSION@\n", SyntaxEscape::None, "  печать 1.0\n"},
        {"(?:@KEYWORDS@)", SyntaxEscape::None, "(?:если|то)"},
        {"[@OPERATORS@]", SyntaxEscape::Xml, "[\\[\\]&lt;&amp;]"},
        {"[@OPERATORS@]", SyntaxEscape::Json, "[\\\\[\\\\]<&]"},
        {"[@OPERATORS@]", SyntaxEscape::Vim, "[[\\]<&]"},
        {"@DIGIT_FORMATS@", SyntaxEscape::Json, "1\\\"[01]*\\\""},
        {"mail@example.org @ x", SyntaxEscape::None, "mail@example.org @ x"},
        {"no end\n@KEYWORD@", SyntaxEscape::None, "no end\nесли\nто"},
        {"@KEYWORDZ@", SyntaxEscape::None, nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out, error;
        const bool filled = FillSyntaxTemplate(c.text, Tables(), "1.0", c.escape, out, error);
        EXPECT_EQ(filled, c.filled != nullptr);
        // The error text can be fixed because only one row is refused.
        if (c.filled != nullptr)
            EXPECT_EQ(out, c.filled);
        else
            EXPECT_EQ(error, "unknown placeholder @KEYWORDZ@");
    }
}

TEST(SyntaxTemplate, EscapeByFileName) {
    EXPECT_EQ(EscapeForFile("kavro.xml"), SyntaxEscape::Xml);
    EXPECT_EQ(EscapeForFile("kavro.lang"), SyntaxEscape::Xml);
    EXPECT_EQ(EscapeForFile("kavro.tmLanguage.json"), SyntaxEscape::Json);
    EXPECT_EQ(EscapeForFile("kavro.vim"), SyntaxEscape::Vim);
    EXPECT_EQ(EscapeForFile("kavro.txt"), SyntaxEscape::None);
}

} // namespace
