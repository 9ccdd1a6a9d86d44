// Random byte strings and random token sequences never crash the compiler: every text ends in a
// program or in exactly one compile error with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "CompilerTestSupport.h"
#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "compiler/GrammarMessages.h"

namespace {

// Feeds the compiler and the scanner with random bytes, random tokens and mutated programs, and
// checks rules that hold for any text instead of exact results. Each text goes through
// ExpectOneOutcome, which accepts a well-formed program or one known message with a place inside
// the text; the first two tests also run ExpectScanEnds. CProgramGenerator supplies programs that
// must compile, and Pieces and Joined take them apart for mutation. The seeds are fixed, so a
// failing text comes back on the next run. The messages are kept as strings so that the lookup
// compares their text.
const std::set<std::string> kMessages(std::begin(grammar::kAllMessages),
                                      std::end(grammar::kAllMessages));

// A line and column that lie inside the text, or just after its end.
void ExpectPlaceInside(const CCompileOutcome& outcome, const std::string& text) {
    int32_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    EXPECT_GE(outcome.line, 1);
    EXPECT_LE(outcome.line, lines);
    EXPECT_GE(outcome.column, 1);
    // The limit is the length of the whole text, not of the reported line, which is looser but
    // holds for any line. For "ab" the column may be 3, just after the end.
    EXPECT_LE(outcome.column, static_cast<int32_t>(text.size()) + 1);
}

// A success must leave commands and a failure must leave none, so a half-built program never
// passes as either.
void ExpectOneOutcome(const std::string& text) {
    const CCompileOutcome outcome = CompileText(text);
    if (outcome.Succeeded()) {
        // This has to stop the function, because back() on an empty vector is undefined.
        ASSERT_FALSE(outcome.commands.empty());
        EXPECT_EQ(outcome.commands.back().opcode, Opcode::End);
        const auto count = static_cast<int32_t>(outcome.commands.size());
        // A label in Push or Load is a value, as in печать(имя м), so only the labels of other
        // commands are checked as indices into the program.
        for (const CVMCommand& command : outcome.commands)
            if (command.operand.GetType() == ValueType::Label && command.opcode != Opcode::Push &&
                command.opcode != Opcode::Load) {
                EXPECT_GE(command.operand.Number(), 0);
                EXPECT_LT(command.operand.Number(), count);
            }
        return;
    }
    EXPECT_TRUE(kMessages.count(outcome.message)) << support::Utf8(outcome.message);
    EXPECT_TRUE(outcome.commands.empty());
    ExpectPlaceInside(outcome, text);
}

// Scanning with comments as tokens reaches the end or one error, always moving forward.
void ExpectScanEnds(const std::string& text) {
    CScanner scanner(text);
    // With comments skipped, the checks on start and length below would not see them.
    scanner.SetSkipComments(false);
    std::size_t previousEnd = 0;
    try {
        // A token takes at least one character, so n characters need at most n + 1 calls, the last
        // one for the end. The loop allows n + 2; using them all means that the scanner stands
        // still.
        for (std::size_t steps = 0; steps <= text.size() + 1; ++steps) {
            if (scanner.NextToken() == TokenKind::EndOfText) {
                EXPECT_EQ(scanner.GetTokenStart(), text.size());
                return;
            }
            // A gap after the previous token is allowed, since blanks belong to no token, but an
            // overlap is not.
            EXPECT_GE(scanner.GetTokenStart(), previousEnd);
            EXPECT_GT(scanner.GetTokenLength(), 0u);
            previousEnd = scanner.GetTokenStart() + scanner.GetTokenLength();
        }
        ADD_FAILURE() << "the scanner does not reach the end";
    } catch (const EGrammar& error) {
        EXPECT_STREQ(error.message, grammar::kSyntaxError);
    }
}

TEST(Fuzz, RandomBytes) {
    std::mt19937 random(20240611);
    // Mostly the characters the language uses, now and then any byte.
    const std::string common = support::Cp(
        "программа конец начало ф32 если то все для цикл повторить до выбор из иначе ;:=,()[].^!"
        "%*\"0123456789 e+-<>/&x\n\r\t");
    for (int n = 0; n < 3000; ++n) {
        // Half of the texts open with the program keyword, to get the parser past its first token.
        std::string text = support::Cp(n % 2 == 0 ? "программа " : "");
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i)
            text += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                      : common[random() % common.size()];
        SCOPED_TRACE(support::Utf8(text));
        ExpectOneOutcome(text);
        ExpectScanEnds(text);
    }
}

TEST(Fuzz, RandomTokenSequences) {
    std::mt19937 random(7);
    const char* const pieces[] = {
        "программа", "конец",   "начало",  "ф32",       "ф64",    "конст", "метка",     "процедура",
        "проц",      "функция", "статсит", "на",        "если",   "то",    "инес",      "иначе",
        "все",       "для",     "от",      "до",        "вниздо", "цикл",  "повторить", "выбор",
        "из",        "всевыб",  "имя",     "экв",       "или",    "и",     "остат",     "не",
        "знак",      "длина",   "целокр",  "естьцел",   "лок",    "глоб",  "вект",      "истина",
        "пусто32",   "стр1",    "стр8",    "делнаноль", "печать", "синус", "случ",      "x",
        "y",         "z",       "м",       "0",         "1",      "42",    "2.5",       "1e3",
        "\"ab\"",    "4\"1F\"", "3\"7\"",  "1\"01\"",   ":=",     ";",     ",",         ":",
        "(",         ")",       "[",       "]",         ".",      "^",     "!",         "+",
        "-",         "*",       "/",       "<",         ">",      "=",     "<>",        ">=",
        "<=",        "+:",      "%* c %*", "% c\n",     "\n"};
    // The starts take turns through n % 4 while the closing word below follows n % 3. As 3 and 4
    // share no factor, each start occurs both with and without it: n = 0 has it, n = 4 does not.
    const char* const starts[] = {"программа ф32 x, y, z; статсит с; ", "программа ", "начало ",
                                  ""};
    for (int n = 0; n < 3000; ++n) {
        std::string text = starts[n % 4];
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            text += pieces[random() % std::size(pieces)];
            // Without the blank, neighbours could merge into another token, such as ":" and "="
            // into ":=".
            text += ' ';
        }
        if (n % 3 == 0)
            text += "конец";
        const std::string cp = support::Cp(text);
        SCOPED_TRACE(text);
        ExpectOneOutcome(cp);
        ExpectScanEnds(cp);
    }
}

// Random programs from the grammar, every piece separated by blanks so that mutations can work
// on pieces; shallow enough to stay inside the nesting limit.
class CProgramGenerator {
public:
    explicit CProgramGenerator(unsigned seed) : random(seed) {}

    // Declares the names that the random parts rely on: x, y, z, с and f. A new name used in
    // Expression or Statement must be declared here too, or the generated programs stop compiling.
    std::string Program() {
        return "программа ф32 x , y , z ; статсит с ; процедура f = функция ( ф32 p ) ( p + 1 ) "
               "; " +
               Statements(2) + " конец";
    }

private:
    // Gives 0 to n - 1; n must be positive, because zero would divide by zero.
    int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    std::string Expression(int depth) {
        const char* const names[] = {"x", "y", "z"};
        const char* const binary[] = {"+",  "-",  "*",  "/", "остат", "<",   ">",  "=",
                                      "<>", "<=", ">=", "и", "или",   "экв", "+:", "*:"};
        const char* const unary[] = {"-", "не", "знак", "длина", "целокр", "вещобр", "естьцел"};
        // Cases 0 to 3 are leaves and the only ones left at depth 0. The cases that recurse pass
        // depth - 1, so the recursion ends.
        switch (depth <= 0 ? Pick(4) : Pick(12)) {
        case 0: return names[Pick(3)];
        case 1: return std::to_string(Pick(1000));
        case 2: return Pick(2) ? "2.5" : "1e3";
        case 3: return Pick(2) ? "\"ab\"" : "истина";
        case 4: return "( " + Expression(depth - 1) + " )";
        case 5:
            return Expression(depth - 1) + " " + binary[Pick(std::size(binary))] + " " +
                   Expression(depth - 1);
        case 6: return std::string(unary[Pick(std::size(unary))]) + " x";
        case 7: return "синус ( " + Expression(depth - 1) + " )";
        case 8: return "f ( " + Expression(depth - 1) + " )";
        case 9: return "лок [ " + Expression(depth - 1) + " ] ф32";
        case 10: return "x . [ " + Expression(depth - 1) + " : 2 ]";
        default: return "стр8 \"abc\"";
        }
    }

    // Gives one to three statements with separators only between them.
    std::string Statements(int depth) {
        std::string text = Statement(depth);
        for (int n = Pick(3); n > 0; --n)
            text += " ; " + Statement(depth);
        return text;
    }

    std::string Statement(int depth) {
        // Cases 0 to 2 hold no inner statements. From depth 2, a compound statement can contain
        // another, whose body then has depth 0 and stays simple.
        switch (depth <= 0 ? Pick(3) : Pick(9)) {
        case 0: return "x := " + Expression(2);
        case 1: return "печать ( " + Expression(2) + " , имя y )";
        case 2: return "с !";
        case 3:
            return "если " + Expression(1) + " то " + Statements(depth - 1) + " инес " +
                   Expression(1) + " то " + Statements(depth - 1) + " иначе " +
                   Statements(depth - 1) + " все";
        case 4:
            return "для y от " + Expression(1) + " до " + Expression(1) + " цикл " +
                   Statements(depth - 1) + " повторить";
        case 5:
            return "выбор " + Expression(1) + " из 1 : , 2 : " + Statements(depth - 1) +
                   " , 3 : " + Statements(depth - 1) + " иначе " + Statements(depth - 1) +
                   " всевыб";
        case 6: return "до с , делнаноль начало " + Statements(depth - 1) + " конец";
        // Nested blocks may declare w again, so the generated programs also require that an inner
        // block can reuse an outer name.
        case 7: return "начало ф32 w := 1 ; w := w + 1 ; " + Statements(depth - 1) + " конец";
        default: return "z [ 1 , 2 ] := " + Expression(1);
        }
    }

    std::mt19937 random;
};

std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // find gives npos for the last piece, and min turns that into the end of the text. For "a
        // b" the pieces end at 1 and 3, and begin then becomes 4, which stops the loop.
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces)
        text += piece + " ";
    return text;
}

TEST(Fuzz, GeneratedProgramsCompileAndTheirMutationsEndInOneOutcome) {
    CProgramGenerator generator(12345);
    std::mt19937 random(99);
    for (int n = 0; n < 500; ++n) {
        const std::string program = generator.Program();
        SCOPED_TRACE(program);
        const CCompileOutcome outcome = support::Compile(program);
        // Stops the whole test, as mutations of a program that is already rejected would show
        // little.
        ASSERT_TRUE(outcome.Succeeded()) << support::Describe(outcome);
        ExpectOneOutcome(support::Cp(program));
        // A piece dropped, doubled or swapped with another.
        const std::vector<std::string> pieces = Pieces(program);
        for (int m = 0; m < 6; ++m) {
            std::vector<std::string> mutated = pieces;
            // Both indices may be equal; a swap then leaves the program as it was, which
            // ExpectOneOutcome accepts as well.
            const std::size_t i = random() % mutated.size(), j = random() % mutated.size();
            switch (m % 3) {
            case 0: mutated.erase(mutated.begin() + static_cast<std::ptrdiff_t>(i)); break;
            case 1:
                // Places a copy of piece j before piece i, not beside its original. The source
                // lies in the same vector, which insert is required to handle.
                mutated.insert(mutated.begin() + static_cast<std::ptrdiff_t>(i), mutated[j]);
                break;
            default: std::swap(mutated[i], mutated[j]); break;
            }
            const std::string text = support::Cp(Joined(mutated));
            ExpectOneOutcome(text);
        }
    }
}

} // namespace
