#include "AnswerCheck.h"

#include <cmath>

#include "text/Cp1251.h"
#include "text/RealPrefix.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
// The most of a token a message shows.
constexpr std::size_t kShownCharacters = 40;

bool IsSpace(char c) {
    return kWhiteSpace.find(c) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks a text run by run, keeping the place of what comes next.
class CTokenWalk {
public:
    explicit CTokenWalk(std::string_view text) : text(text) {}

    const CTextPlace& Place() const { return place; }
    std::string_view Space() { return Take(true); }
    std::string_view Token() { return Take(false); }

private:
    std::string_view Take(bool space) {
        const std::size_t start = place.offset;
        while (place.offset < text.size() && IsSpace(text[place.offset]) == space)
            Advance(text[place.offset++]);
        return text.substr(start, place.offset - start);
    }

    void Advance(char c) {
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++place.column; // a character begins: continuation bytes are part of it
        }
    }

    std::string_view text;
    CTextPlace place;
};

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameUpToCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool WithinTolerance(double actual, double expected, const CValidatorOptions& options) {
    const double error = std::fabs(actual - expected);
    return (options.absoluteTolerance && error <= *options.absoluteTolerance) ||
           (options.relativeTolerance && error <= *options.relativeTolerance * std::fabs(expected));
}

bool TokensMatch(std::string_view actual, std::string_view expected,
                 const CValidatorOptions& options) {
    if (actual == expected)
        return true;
    if (options.HasTolerance())
        if (const std::optional<double> answer = ParseJudgeNumber(expected)) {
            const std::optional<double> given = ParseJudgeNumber(actual);
            return given && WithinTolerance(*given, *answer, options);
        }
    return !options.caseSensitive && SameUpToCase(actual, expected);
}

// The digits from `i` on; how many.
std::size_t Digits(std::string_view text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i - start;
}

// «TOKEN», Windows-1251, cut short when long.
std::string Quoted(std::string_view utf8) {
    std::string shown;
    std::size_t characters = 0, i = 0;
    while (i < utf8.size() && characters < kShownCharacters) {
        const std::size_t start = i;
        cp1251::DecodeUtf8(utf8, i);
        shown.append(utf8.substr(start, i - start));
        ++characters;
    }
    std::string text("«"_cp);
    text += cp1251::FromUtf8Marked(shown);
    if (i < utf8.size())
        text += "…"_cp;
    return text + "»"_cp;
}

std::string OutputPlace(const CTextPlace& place) {
    return "Строка "_cp + std::to_string(place.line) + ", столбец "_cp +
           std::to_string(place.column) + " вывода: "_cp;
}

} // namespace

std::optional<double> ParseJudgeNumber(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    std::size_t digits = Digits(token, i);
    if (i < token.size() && token[i] == '.') {
        ++i;
        digits += Digits(token, i);
    }
    if (digits == 0)
        return std::nullopt;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (Digits(token, i) == 0)
            return std::nullopt;
    }
    if (i != token.size())
        return std::nullopt;
    // from_chars takes no '+', and "5." only as far as the point: the grammar is checked above,
    // so what it reads of the digits is the value.
    const std::string_view number = token.substr(token[0] == '+' ? 1 : 0);
    const std::optional<CRealPrefix> read = ReadRealPrefix(number);
    if (!read || !std::isfinite(read->value))
        return std::nullopt;
    return read->value;
}

std::optional<CAnswerDifference> CompareAnswer(std::string_view output, std::string_view answer,
                                               const CValidatorOptions& options) {
    CTokenWalk out(output), ans(answer);
    for (;;) {
        const CTextPlace outSpace = out.Place(), ansSpace = ans.Place();
        const std::string_view outGap = out.Space(), ansGap = ans.Space();
        if (options.spaceChangeSensitive && outGap != ansGap)
            return CAnswerDifference{DifferenceKind::Spacing, std::string(ansGap),
                                     std::string(outGap), ansSpace, outSpace};
        const CTextPlace outPlace = out.Place(), ansPlace = ans.Place();
        const std::string_view actual = out.Token(), expected = ans.Token();
        if (actual.empty() && expected.empty())
            return std::nullopt;
        if (expected.empty())
            return CAnswerDifference{
                DifferenceKind::Extra, {}, std::string(actual), ansPlace, outPlace};
        if (actual.empty())
            return CAnswerDifference{
                DifferenceKind::Missing, std::string(expected), {}, ansPlace, outPlace};
        if (!TokensMatch(actual, expected, options))
            return CAnswerDifference{DifferenceKind::Token, std::string(expected),
                                     std::string(actual), ansPlace, outPlace};
    }
}

std::string DifferenceText(const CAnswerDifference& difference) {
    switch (difference.kind) {
    case DifferenceKind::Token:
        return OutputPlace(difference.inOutput) + "ожидалось "_cp + Quoted(difference.expected) +
               ", выведено "_cp + Quoted(difference.actual) + ".";
    case DifferenceKind::Missing:
        return "Вывод кончился, а ожидалось "_cp + Quoted(difference.expected) + " (строка "_cp +
               std::to_string(difference.inAnswer.line) + " ответа)."_cp;
    case DifferenceKind::Extra:
        return OutputPlace(difference.inOutput) + "лишнее "_cp + Quoted(difference.actual) +
               " после конца ответа."_cp;
    case DifferenceKind::Spacing:
        return OutputPlace(difference.inOutput) +
               "пробелы или концы строк не такие, как в ответе."_cp;
    }
    return {};
}
