#include "SyntaxTables.h"

#include <algorithm>
#include <string_view>

#include "compiler/CharacterClasses.h"
#include "text/Cp1251.h"

namespace {

using ByteClass = bool (*)(unsigned char);

// The format digits of representations whose digits belong to a class; the scanner's formats.
struct CDigitFormat {
    char digit;
    ByteClass inFormat;
};
constexpr CDigitFormat kDigitFormats[] = {
    {'1', chars::IsBinaryDigit},
    {'3', chars::IsOctalDigit},
    {'4', chars::IsHexDigit},
};
constexpr char kTextFormat = '8';

void AppendClassMember(std::string& out, char32_t c) {
    // Characters that are special inside brackets get a backslash: `]` is written `\]` and so
    // cannot end the class early.
    switch (c) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\\':
    case ']':
    case '[':
    case '^':
    case '-': out += '\\'; break;
    default: break;
    }
    cp1251::AppendUtf8(out, c);
}

bool IsAlphanumeric(char32_t c) {
    // Everything beyond ASCII counts, so Cyrillic letters can form ranges, while ASCII punctuation
    // is listed one by one.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// The characters, as ranges where three or more letters or digits follow one another.
std::string ClassOf(std::vector<char32_t> members) {
    // Sorting puts neighbours side by side for the range search; a duplicate left in would break a
    // run.
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    std::string out;
    for (std::size_t i = 0; i < members.size();) {
        std::size_t j = i;
        while (j + 1 < members.size() && members[j + 1] == members[j] + 1 &&
               IsAlphanumeric(members[j + 1]) && IsAlphanumeric(members[i]))
            ++j;
        AppendClassMember(out, members[i]);
        // `j` is the last member of the run: 0 to 7 gives `0-7`, but 0 and 1 alone give `01`,
        // which is shorter than a range.
        if (j >= i + 2) {
            out += '-';
            AppendClassMember(out, members[j]);
        } else if (j == i + 1) {
            AppendClassMember(out, members[j]);
        }
        i = j + 1;
    }
    return out;
}

// The Unicode characters of the Windows-1251 bytes in the class.
std::string ClassOf(ByteClass in) {
    std::vector<char32_t> members;
    // Byte 0 is left out. Ranges follow Unicode order, not byte order: ё is U+0451 and stands
    // outside а-я, which ends at U+044F.
    for (int byte = 1; byte < 256; ++byte)
        if (in(static_cast<unsigned char>(byte)))
            members.push_back(cp1251::ToUnicode(static_cast<unsigned char>(byte)));
    return ClassOf(std::move(members));
}

std::string Operators() {
    // ClassOf merges the characters that spellings share. The cast below keeps a byte above 0x7F
    // from becoming a huge code point where char is signed.
    std::vector<char32_t> members;
    for (std::string_view spelling : {
#define KAVRO_TOKEN(number, name, spelling) std::string_view(spelling),
#include "compiler/TokenKinds.def"
#undef KAVRO_TOKEN
         })
        for (char c : spelling)
            members.push_back(static_cast<unsigned char>(c));
    return ClassOf(std::move(members));
}

std::string DigitFormats() {
    std::string out;
    for (const CDigitFormat& format : kDigitFormats) {
        if (!out.empty())
            out += '|';
        out += format.digit;
        out += "\"[" + ClassOf(format.inFormat) + "]*\"";
    }
    return out;
}

} // namespace

CSyntaxTables LanguageSyntaxTables() {
    CSyntaxTables tables;
    tables.keywords = {
#define KAVRO_KEYWORD(number, name, spelling) spelling,
#include "compiler/Keywords.def"
#undef KAVRO_KEYWORD
    };
    tables.functions = {
#define KAVRO_SYSTEM_FUNCTION(name, ...) name,
#include "sysfuncs/SystemFunctions.def"
#undef KAVRO_SYSTEM_FUNCTION
    };
    tables.letters = ClassOf(chars::IsLetter);
    tables.digits = ClassOf(chars::IsDigit);
    tables.spaces = ClassOf(chars::IsWhiteSpace);
    tables.operators = Operators();
    tables.digitFormats = DigitFormats();
    tables.textFormat = std::string(1, kTextFormat);
    return tables;
}
