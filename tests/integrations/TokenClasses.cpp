// token_classes FILE.kvr: the class the IDE's colouring gives every character of a program, one
// line of output per source line, one letter per character: c comment, n number, r
// representation, k keyword, e error (from a lexical error to the end of the text), o anything
// else, f where that is a system function's name (other editors show those as built-ins), and
// "-" for blanks, whose colour nobody sees. The syntax files of other editors are compared
// against this.
#include <iostream>
#include <set>
#include <string>

#include "cli/SourceFile.h"
#include "compiler/CScanner.h"
#include "compiler/EGrammar.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

const std::set<std::string>& SystemFunctionNames() {
    static const std::set<std::string> names = {
#define KAVRO_SYSTEM_FUNCTION(name, ...) name##_cp,
#include "sysfuncs/SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION
    };
    return names;
}

// The editor's colour classes of token kinds.
char ClassOf(const CScanner& scanner) {
    switch (const TokenKind kind = scanner.GetToken()) {
    case TokenKind::Comment: return 'c';
    case TokenKind::IntegerConstant:
    case TokenKind::RealConstant: return 'n';
    case TokenKind::ElementwiseConstant: return 'r';
    case TokenKind::Identifier:
        return SystemFunctionNames().contains(std::string(scanner.TokenText())) ? 'f' : 'o';
    default: return kind >= kFirstKeyword ? 'k' : 'o';
    }
}

// One letter per byte of the text, as the editor's scan from the start colours it.
std::string Classes(const std::string& text) {
    std::string classes(text.size(), '-');
    CScanner scanner(text);
    scanner.SetSkipComments(false);
    try {
        while (scanner.NextToken() != TokenKind::EndOfText)
            classes.replace(scanner.GetTokenStart(), scanner.GetTokenLength(),
                            scanner.GetTokenLength(), ClassOf(scanner));
    } catch (const EGrammar&) {
        // The scanner stands at the offending character; the editor paints red from there on.
        std::size_t from = scanner.GetTokenStart();
        for (std::size_t i = from; i < text.size(); ++i)
            classes[i] = 'e';
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
            classes[i] = '-';
    return classes;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: token_classes FILE.kvr\n";
        return 64;
    }
    CLineBuffer buffer;
    std::string error;
    if (!ReadSourceFile(argv[1], buffer, error)) {
        std::cerr << argv[1] << ": " << error << '\n';
        return 1;
    }
    const std::string text = buffer.GetText();
    const std::string classes = Classes(text);
    std::size_t at = 0;
    for (int32_t line = 0; line < buffer.GetLineCount(); ++line) {
        const std::size_t length = buffer.GetLine(line).size();
        std::cout << classes.substr(at, length) << '\n';
        at += length + CLineBuffer::kLineEnd.size();
    }
    return 0;
}
