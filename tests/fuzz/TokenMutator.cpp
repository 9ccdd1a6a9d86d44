// Token-level mutations of Kavro programs for libFuzzer: a program is cut into its tokens by the
// scanner, then a token is dropped, doubled, swapped with another, or replaced by (or preceded
// by) a keyword, an operator or a name from the language's own tables, or a phrase that gives the
// native code one of its shapes is put in. Bytes that do not scan get libFuzzer's byte-level
// mutations. Linked into the fuzz targets that start from the test programs.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "sysfuncs/SystemFunctions.h"
#include "text/Cp1251.h"

namespace {

const std::vector<std::string>& Vocabulary() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
#define KAVRO_TOKEN(number, name, spelling)                                                        \
    if (*spelling)                                                                                 \
        w.emplace_back(spelling);
#include "compiler/TokenKinds.def"
#undef KAVRO_TOKEN
#define KAVRO_KEYWORD(number, name, spelling) w.push_back(cp1251::FromUtf8(spelling));
#include "compiler/Keywords.def"
#undef KAVRO_KEYWORD
        for (const CSystemFunction* f : SystemFunctions())
            w.emplace_back(f->name);
        for (const char* extra :
             {"x", "y", "i", "0", "1", "2", "-1", "255", "256", "1.5", "0.0", "2147483647",
              "\"AB\"", "4\"1F\"", "1\"101\"", "8\"\"", "%c\n", "%*b%*", "\n"})
            w.emplace_back(extra);
        w.push_back(cp1251::FromUtf8("делнаноль"));
        return w;
    }();
    return words;
}

// Expressions and statements that put an operation where the native code has a path of its own
// for it: alone between two calls (the operator keywords call without a count, so nothing else
// stands between the calls), and in a straight run after a real made the run bail.
const std::vector<std::string>& Phrases() {
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> p;
        for (const char* op : {"+", "-", "*", "/", "<", ">", "=", ">=", "<=", "<>", "и", "или"}) {
            const std::string o = cp1251::FromUtf8(op);
            p.push_back(cp1251::FromUtf8("целокр (целокр x ") + o + cp1251::FromUtf8(" целокр y)"));
            p.push_back(cp1251::FromUtf8("вещокр (вещокр x ") + o + cp1251::FromUtf8(" вещокр y)"));
            p.push_back(cp1251::FromUtf8("x := 0.5 * 3.0; y := i ") + o + " y;");
        }
        for (const char* phrase : {"целокр (не целокр x)", "целокр (-(целокр x))", "x := x;",
                                   "x := лок [3] ф32; x[0] := x;", "x := y; y := x;"})
            p.push_back(cp1251::FromUtf8(phrase));
        return p;
    }();
    return phrases;
}

// The program's tokens, comments included; false when it does not scan.
bool Tokens(const uint8_t* data, size_t size, std::vector<std::string>& tokens) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CScanner scanner(text);
    scanner.SetSkipComments(false);
    try {
        while (scanner.NextToken() != TokenKind::EndOfText)
            tokens.emplace_back(scanner.TokenText());
    } catch (const EGrammar&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
    std::minstd_rand random(seed);
    std::vector<std::string> tokens;
    if (random() % 8 == 0 || !Tokens(data, size, tokens) || tokens.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    const auto& words = Vocabulary();
    const size_t at = random() % tokens.size();
    switch (random() % 6) {
    case 0: tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at)); break;
    case 1: tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens[at]); break;
    case 2: std::swap(tokens[at], tokens[random() % tokens.size()]); break;
    case 3: tokens[at] = words[random() % words.size()]; break;
    case 4:
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                      Phrases()[random() % Phrases().size()]);
        break;
    default:
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                      words[random() % words.size()]);
        break;
    }
    std::string text;
    for (const std::string& token : tokens) {
        text += token;
        text += token.back() == '\n' ? "" : " ";
    }
    if (text.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}
