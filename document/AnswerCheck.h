// The judges' default validator: the program's output against a test's answer, token by token.
// Tokens are what lies between runs of white space (space, tab, line feed, carriage return, form
// feed, vertical tab), so the space печать leaves after a value and the line ends do not count
// unless the package is space_change_sensitive. With a tolerance, an answer token that is a
// number accepts any number of the output within it, however written; other tokens must be the
// same bytes, Latin letters in either case unless the package is case_sensitive. Both texts are
// UTF-8: the program's output is converted at the edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ValidatorFlags.h"

// A place in a text: 1-based line and column (in characters), and the byte offset.
struct CTextPlace {
    int32_t line = 1;
    int32_t column = 1;
    std::size_t offset = 0;
    bool operator==(const CTextPlace&) const = default;
};

enum class DifferenceKind {
    Token,   // the tokens at these places differ
    Missing, // the output ended where the answer goes on
    Extra,   // the output goes on after the answer's end
    Spacing, // space_change_sensitive: the white space before these places differs
};

// The first place where the output and the answer part.
struct CAnswerDifference {
    DifferenceKind kind = DifferenceKind::Token;
    std::string expected; // the answer's token (or white space), UTF-8; empty for Extra
    std::string actual;   // the output's; empty for Missing
    CTextPlace inAnswer;
    CTextPlace inOutput;
    bool operator==(const CAnswerDifference&) const = default;
};

// Nothing when the output is accepted.
std::optional<CAnswerDifference> CompareAnswer(std::string_view output, std::string_view answer,
                                               const CValidatorOptions& options);
// A sentence for the user, Windows-1251: where in the output, what was expected and what came.
std::string DifferenceText(const CAnswerDifference& difference);
// A number as the layout writes one: an optional sign, digits with an optional point (at least
// one digit), an optional exponent.
std::optional<double> ParseJudgeNumber(std::string_view token);
