// kavro-syntax-gen VERSION TEMPLATE OUTPUT: another editor's syntax file from its template and
// the language's tables; run by the build.
#include <fstream>
#include <iostream>
#include <sstream>

#include "SyntaxTemplate.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: kavro-syntax-gen VERSION TEMPLATE OUTPUT\n";
        return 64;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "kavro-syntax-gen: cannot read " << argv[2] << '\n';
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string out, error;
    if (!FillSyntaxTemplate(text.str(), LanguageSyntaxTables(), argv[1], EscapeForFile(argv[3]),
                            out, error)) {
        std::cerr << argv[2] << ": " << error << '\n';
        return 1;
    }
    std::ofstream file(argv[3], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::cerr << "kavro-syntax-gen: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
