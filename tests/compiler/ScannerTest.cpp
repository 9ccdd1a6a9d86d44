// The scanner: token kinds and texts, comments, numbers, representations, operators, positions.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "compiler/GrammarMessages.h"

namespace {

using support::Cp;
using support::Utf8;

// Checks the scanner's tokens, positions, errors and saved state. Scan turns a UTF-8 text into a
// list of CToken values ending with the end token, so most tests are tables that compare whole
// lists. ErrorPlace instead runs to the first lexical error and gives the place where the scanner
// stopped. The later tests drive a CScanner by hand, because they look at its state between calls:
// NextToken moves on, and the getters then describe the current token and the place just after it.
struct CToken {
    // A plain number, so that the tables can pin the numeric values of TokenKind and failures can
    // print them.
    int kind;
    std::string text; // UTF-8
    friend bool operator==(const CToken&, const CToken&) = default;
    // Lets a failed comparison print the kind and the text instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const CToken& t) {
        return out << t.kind << " '" << t.text << "'";
    }
};

// Every token up to and including the end of the text.
std::vector<CToken> Scan(std::string_view utf8, bool skipComments = true) {
    CScanner scanner(Cp(utf8));
    scanner.SetSkipComments(skipComments);
    std::vector<CToken> tokens;
    // The check comes after the push, so the end token is part of the list. The limit of 1000 ends
    // the loop if the scanner stops moving forward.
    do {
        scanner.NextToken();
        tokens.push_back({static_cast<int>(scanner.GetToken()), Utf8(scanner.TokenText())});
    } while (scanner.GetToken() != TokenKind::EndOfText && tokens.size() < 1000);
    return tokens;
}

struct CPlace {
    CPlace() = default;
    CPlace(int32_t line, int32_t column) : line(line), column(column) {}
    int32_t line = 0;
    int32_t column = 0;
    friend bool operator==(const CPlace&, const CPlace&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CPlace& p) {
        return out << p.line << ":" << p.column;
    }
};

// Where the first lexical error leaves the scanner; {0, 0} when there is none.
CPlace ErrorPlace(std::string_view bytes) {
    // Takes raw bytes, not UTF-8, so that the cases can hold bytes that stand for no valid
    // character.
    CScanner scanner(bytes);
    scanner.SetSkipComments(false);
    try {
        // The body is empty because only the error matters here, not the tokens before it.
        while (scanner.NextToken() != TokenKind::EndOfText) {
        }
    } catch (const EGrammar& error) {
        EXPECT_STREQ(error.message, grammar::kSyntaxError);
        // Read after the exception: the scanner is expected to stay on the offending character.
        // Lines and columns start at 1, so {0, 0} cannot be mistaken for a real place.
        return {scanner.GetLine(), scanner.GetColumn()};
    }
    return {0, 0};
}

// Short names for the kinds used most in the tables. They repeat values of TokenKind, so
// renumbering that enumeration means changing them here too.
constexpr int kEnd = 1, kComment = 2, kIdentifier = 3, kInteger = 4, kReal = 5, kElementwise = 6;

// The tables below write kinds as bare numbers, so inserting a token in the middle would shift
// many of them. This test shows such a shift directly, at both ends of the keyword range.
TEST(Scanner, TokenKindsHaveTheirFixedNumbers) {
    EXPECT_EQ(static_cast<int>(TokenKind::EndOfText), 1);
    EXPECT_EQ(static_cast<int>(TokenKind::ElementwiseConstant), 6);
    EXPECT_EQ(static_cast<int>(TokenKind::Comma), 27);
    EXPECT_EQ(static_cast<int>(TokenKind::DoubleAmpersand), 53);
    EXPECT_EQ(static_cast<int>(TokenKind::Program), 54);
    EXPECT_EQ(static_cast<int>(TokenKind::Str8), 105);
    EXPECT_EQ(static_cast<int>(kFirstKeyword), 54);
}

TEST(Scanner, EveryKeywordIsMatchedExactly) {
    // The order must be that of TokenKind, because the loop counts the expected kind up from 54 by
    // position: начало is twelfth and gets 65.
    const char* const keywords[] = {
        "программа", "конец",     "ф32",     "ф64",    "ф128",   "конст",  "метка",   "проц",
        "процедура", "статсит",   "функция", "начало", "на",     "если",   "для",     "цикл",
        "выбор",     "имя",       "то",      "иначе",  "инес",   "все",    "от",      "до",
        "вниздо",    "повторить", "из",      "всевыб", "экв",    "или",    "и",       "остат",
        "знак",      "не",        "длина",   "лок",    "глоб",   "истина", "ложь",    "пусто32",
        "пусто64",   "вект",      "целокр",  "целобр", "вещокр", "вещобр", "естьцел", "естьвещ",
        "естьпусто", "стр1",      "стр4",    "стр8"};
    int kind = 54;
    for (const char* keyword : keywords) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(Scan(keyword), (std::vector<CToken>{{kind, keyword}, {kEnd, ""}}));
        // A further letter makes an identifier.
        EXPECT_EQ(Scan(std::string(keyword) + "ы")[0].kind, kIdentifier);
        ++kind;
    }
    // 52 keywords from 54 on end at 105, so the counter stops at 106. A keyword missing from the
    // table or added to it shows here.
    EXPECT_EQ(kind, 106);
    // Keywords are case-sensitive; a capital letter makes an ordinary identifier.
    EXPECT_EQ(Scan("Начало")[0].kind, kIdentifier);
    EXPECT_EQ(Scan("КОНЕЦ")[0].kind, kIdentifier);
}

// A number ends at the first character that cannot continue it, so 12abc gives two tokens, and the
// second dot of 1.5.3 stands alone. The letter e after digits is different: it starts an exponent,
// and 2e+ is accepted as a real without exponent digits.
TEST(Scanner, WordsAndNumbers) {
    const struct {
        const char* text;
        std::vector<CToken> tokens;
    } cases[] = {
        {"ф32", {{56, "ф32"}, {kEnd, ""}}},
        {"ф 32", {{kIdentifier, "ф"}, {kInteger, "32"}, {kEnd, ""}}},
        {"x1", {{kIdentifier, "x1"}, {kEnd, ""}}},
        {"1x", {{kInteger, "1"}, {kIdentifier, "x"}, {kEnd, ""}}},
        {"12abc", {{kInteger, "12"}, {kIdentifier, "abc"}, {kEnd, ""}}},
        {"переменная Zz9", {{kIdentifier, "переменная"}, {kIdentifier, "Zz9"}, {kEnd, ""}}},
        {"1.5 1e5 1.5E-3 2e+ 7e-",
         {{kReal, "1.5"},
          {kReal, "1e5"},
          {kReal, "1.5E-3"},
          {kReal, "2e+"},
          {kReal, "7e-"},
          {kEnd, ""}}},
        {"1.5.3", {{kReal, "1.5"}, {11, "."}, {kInteger, "3"}, {kEnd, ""}}},
        {"0123", {{kInteger, "0123"}, {kEnd, ""}}},
        {"_a", {{32, "_"}, {kIdentifier, "a"}, {kEnd, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scan(c.text), c.tokens);
    }
}

TEST(Scanner, Comments) {
    EXPECT_EQ(Scan("начало%* несколько слов %*конец"),
              (std::vector<CToken>{{65, "начало"}, {55, "конец"}, {kEnd, ""}}));
    EXPECT_EQ(Scan("начало%* несколько слов %*конец", false),
              (std::vector<CToken>{
                  {65, "начало"}, {kComment, "%* несколько слов %*"}, {55, "конец"}, {kEnd, ""}}));
    // The line break belongs to the comment's text, so the next token starts on a fresh line.
    EXPECT_EQ(Scan("x % до конца строки\ny", false),
              (std::vector<CToken>{{kIdentifier, "x"},
                                   {kComment, "% до конца строки\n"},
                                   {kIdentifier, "y"},
                                   {kEnd, ""}}));
    // Four characters make an empty block comment; "%*%" does not close one.
    EXPECT_EQ(Scan("%*%*x", false),
              (std::vector<CToken>{{kComment, "%*%*"}, {kIdentifier, "x"}, {kEnd, ""}}));
    // The percent sign of the opening mark cannot serve again for closing, so this comment runs to
    // the end and takes the x with it.
    EXPECT_EQ(Scan("%*%x", false), (std::vector<CToken>{{kComment, "%*%x"}, {kEnd, ""}}));
    // Either kind ends at the end of the text without an error.
    EXPECT_EQ(Scan("x %* открыт", false),
              (std::vector<CToken>{{kIdentifier, "x"}, {kComment, "%* открыт"}, {kEnd, ""}}));
    EXPECT_EQ(
        Scan("x % без перевода строки", false),
        (std::vector<CToken>{{kIdentifier, "x"}, {kComment, "% без перевода строки"}, {kEnd, ""}}));
    // Anything may stand inside a comment.
    EXPECT_EQ(Scan("%* ? ё \" ~ %* x"), (std::vector<CToken>{{kIdentifier, "x"}, {kEnd, ""}}));
}

// The token text keeps the prefix digit and the quotes. Between the quotes a blank, a percent sign
// or a line break is plain content, and an empty pair is accepted too.
TEST(Scanner, Representations) {
    const struct {
        const char* text;
        int kind;
    } cases[] = {
        {"1\"0101\"", kElementwise}, {"4\"FF\"", kElementwise},    {"8\"абв\"", kElementwise},
        {"\"абв\"", kElementwise},   {"3\"17\"", kElementwise},    {"\"\"", kElementwise},
        {"4\"\"", kElementwise},     {"8\"a b%c\"", kElementwise}, {"\"a\nb\"", kElementwise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scan(c.text), (std::vector<CToken>{{c.kind, c.text}, {kEnd, ""}}));
    }
    // The constant ends at its closing quote, so the x that follows without a blank is a separate
    // token, and стр8 is not joined to the constant.
    EXPECT_EQ(Scan("стр8 4\"1f\"x"),
              (std::vector<CToken>{
                  {105, "стр8"}, {kElementwise, "4\"1f\""}, {kIdentifier, "x"}, {kEnd, ""}}));
}

// The longest operator wins, and the scanner must step back when a longer one fails: "<:=" is one
// token, but in "<:x" the "<" stands alone and ":" is read again. "<=>/" gives "<=>" and "/",
// since nothing longer starts that way.
TEST(Scanner, OperatorsByLongestMatch) {
    const struct {
        const char* text;
        std::vector<CToken> tokens;
    } cases[] = {
        {":=:", {{37, ":=:"}, {kEnd, ""}}},
        {":= :", {{33, ":="}, {22, ":"}, {kEnd, ""}}},
        {"<=>", {{35, "<=>"}, {kEnd, ""}}},
        {"<=/", {{49, "<=/"}, {kEnd, ""}}},
        {"<>/", {{51, "<>/"}, {kEnd, ""}}},
        {">=", {{43, ">="}, {kEnd, ""}}},
        {">/", {{46, ">/"}, {kEnd, ""}}},
        {"</", {{47, "</"}, {kEnd, ""}}},
        {"=/", {{50, "=/"}, {kEnd, ""}}},
        {"<=", {{44, "<="}, {kEnd, ""}}},
        {"<>", {{45, "<>"}, {kEnd, ""}}},
        {"<:=", {{34, "<:="}, {kEnd, ""}}},
        {"<:x", {{12, "<"}, {22, ":"}, {kIdentifier, "x"}, {kEnd, ""}}},
        {"<=>/", {{35, "<=>"}, {25, "/"}, {kEnd, ""}}},
        {"** *: +: -: /: // &&",
         {{36, "**"},
          {40, "*:"},
          {38, "+:"},
          {39, "-:"},
          {41, "/:"},
          {52, "//"},
          {53, "&&"},
          {kEnd, ""}}},
        {"***", {{36, "**"}, {19, "*"}, {kEnd, ""}}},
        {"=>", {{31, "="}, {13, ">"}, {kEnd, ""}}},
        {"[](). <>+-@^$*&;:'#/|,!=_",
         {{7, "["},  {8, "]"},  {9, "("},  {10, ")"}, {11, "."}, {45, "<>"},
          {14, "+"}, {15, "-"}, {16, "@"}, {17, "^"}, {18, "$"}, {19, "*"},
          {20, "&"}, {21, ";"}, {22, ":"}, {23, "'"}, {24, "#"}, {25, "/"},
          {26, "|"}, {27, ","}, {29, "!"}, {31, "="}, {32, "_"}, {kEnd, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scan(c.text), c.tokens);
    }
}

// The place is that of the character that broke the token, not of the token's start: in 1"012" the
// digit 2 is not binary and stands in column 5. A dot without a following digit is reported on the
// dot itself, but an exponent without digits on the character after the e. An unclosed quote is
// reported just after the end of the text, on its last line.
TEST(Scanner, LexicalErrorsStopOnTheOffendingCharacter) {
    const struct {
        // A std::string with an explicit length, because a null byte would cut a C string short.
        // Null bytes are errors even inside comments and quotes, while ё is an error only outside
        // them.
        std::string text; // Windows-1251 bytes
        CPlace place;
    } cases[] = {
        {"x ?", {1, 3}},
        {"{", {1, 1}},
        {"}", {1, 1}},
        {"~", {1, 1}},
        {"\\", {1, 1}},
        {"`", {1, 1}},
        {"\x01", {1, 1}},
        {"\x7F", {1, 1}},
        {"\x98", {1, 1}},
        {"\xBF", {1, 1}},
        {Cp("ё"), {1, 1}},
        {Cp("Ёлка"), {1, 1}},
        {Cp("ель ёлка"), {1, 5}},
        {"1.", {1, 2}},
        {"1.x", {1, 2}},
        {"1.e5", {1, 2}},
        {"1e", {1, 3}},
        {"1ex", {1, 3}},
        {"1E*", {1, 3}},
        {"1\"012\"", {1, 5}},
        {"2\"x\"", {1, 3}},
        {"9\"\"", {1, 3}},
        {"4\"G\"", {1, 3}},
        {"3\"8\"", {1, 3}},
        {"\"abc", {1, 5}},
        {"8\"ab", {1, 5}},
        {"\"a\nbc", {2, 3}},
        {std::string("x\0y", 3), {1, 2}},
        {std::string("% a\0b", 5), {1, 4}},
        {std::string("%* a\0b %*", 9), {1, 5}},
        {std::string("\"a\0b\"", 5), {1, 3}},
        {std::string("8\"a\0b\"", 6), {1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(ErrorPlace(c.text), c.place);
    }
}

// The expected places lie one column after the token. In "всего %*  y" the y is character 11, so
// the column is 12.
TEST(Scanner, LinesAndColumnsCountEveryCharacter) {
    CScanner scanner(Cp("% комментарий\nx\n%* три\nстроки\nвсего %*  y\r\n\tz"));
    scanner.NextToken();
    EXPECT_EQ(Utf8(scanner.TokenText()), "x");
    EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(2, 2));
    scanner.NextToken();
    EXPECT_EQ(Utf8(scanner.TokenText()), "y");
    EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(5, 12));
    scanner.NextToken();
    EXPECT_EQ(Utf8(scanner.TokenText()), "z");
    EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(6, 3));

    // Through a three-line comment: two lines on, the column counted from its last line.
    CScanner comment(Cp("ab %* а\nб\nв %*"));
    comment.SetSkipComments(false);
    // The first call reads ab, the second the comment.
    comment.NextToken();
    comment.NextToken();
    EXPECT_EQ(comment.GetToken(), TokenKind::Comment);
    EXPECT_EQ(CPlace(comment.GetLine(), comment.GetColumn()), CPlace(3, 5));
}

// The six blanks before the word put its start at 6. Offsets and lengths count bytes of the
// one-byte encoding, so the three Cyrillic letters have length 3 and ":=" starts at 10, after one
// more blank.
TEST(Scanner, TokenStartIsAnOffsetAfterTheBlanks) {
    CScanner scanner(Cp("  \t\r\n абв := 4\"1F\""));
    scanner.NextToken();
    EXPECT_EQ(scanner.GetTokenStart(), 6u);
    EXPECT_EQ(scanner.GetTokenLength(), 3u);
    scanner.NextToken();
    EXPECT_EQ(scanner.GetTokenStart(), 10u);
    EXPECT_EQ(scanner.GetTokenLength(), 2u);
    scanner.NextToken();
    EXPECT_EQ(scanner.GetToken(), TokenKind::ElementwiseConstant);
    EXPECT_EQ(scanner.TokenText(), "4\"1F\"");
}

// Before the first call there is no token, and at the end further calls change nothing. The end
// token has length 0 and starts at the text's length, here 3 with the two trailing blanks. A
// parser may therefore ask for more tokens at the end.
TEST(Scanner, EndOfTextRepeats) {
    CScanner scanner("x  ");
    EXPECT_EQ(scanner.GetToken(), TokenKind::None);
    EXPECT_EQ(scanner.NextToken(), TokenKind::Identifier);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scanner.NextToken(), TokenKind::EndOfText);
        EXPECT_EQ(scanner.GetTokenStart(), 3u);
        EXPECT_EQ(scanner.GetTokenLength(), 0u);
        EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(1, 4));
    }
    CScanner empty("");
    EXPECT_EQ(empty.NextToken(), TokenKind::EndOfText);
    EXPECT_EQ(empty.NextToken(), TokenKind::EndOfText);
}

TEST(Scanner, SaveAndRestoreTheWholeReadingState) {
    CScanner scanner(Cp("f\n(1)"));
    scanner.NextToken();
    scanner.SaveState();
    EXPECT_EQ(scanner.NextToken(), TokenKind::LeftParen);
    EXPECT_EQ(scanner.NextToken(), TokenKind::IntegerConstant);
    EXPECT_EQ(scanner.GetLine(), 2);
    scanner.RestoreState();
    EXPECT_EQ(scanner.GetToken(), TokenKind::Identifier);
    EXPECT_EQ(scanner.TokenText(), "f");
    EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(1, 2));
    EXPECT_EQ(scanner.NextToken(), TokenKind::LeftParen);
}

// On a match Expect reads the next token, so x is current after the first call. On a mismatch it
// raises the message it was given and does not move, which keeps the place at the token that was
// not expected: x is character 3, so the column stays 4.
TEST(Scanner, ExpectReadsPastTheTokenOrRaisesItsMessage) {
    CScanner scanner("( x");
    scanner.NextToken();
    scanner.Expect(TokenKind::LeftParen, "left");
    EXPECT_EQ(scanner.GetToken(), TokenKind::Identifier);
    try {
        scanner.Expect(TokenKind::RightParen, "right");
        // Reached only if Expect raises nothing, which would otherwise let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const EGrammar& error) {
        EXPECT_STREQ(error.message, "right");
    }
    EXPECT_EQ(scanner.GetToken(), TokenKind::Identifier);
    EXPECT_EQ(CPlace(scanner.GetLine(), scanner.GetColumn()), CPlace(1, 4));
}

} // namespace
