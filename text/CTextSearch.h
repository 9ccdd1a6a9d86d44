// Finding a text in the lines: with or without regard to case (Latin and Cyrillic alike), as a
// whole word or anywhere, forwards or backwards; and what a replace-all would change. A match lies
// within one line: a text with a line end in it is found nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CLineBuffer.h"
#include "TextPos.h"

struct CSearchQuery {
    std::string text;
    bool matchCase = false;
    // Neither neighbour of the match is a letter, a digit or "_".
    bool wholeWord = false;
};

struct CTextMatch {
    TextPos start;
    TextPos end;

    friend bool operator==(const CTextMatch&, const CTextMatch&) = default;
};

// The largest a replace-all may make a line and the whole text.
struct CTextLimits {
    int64_t maxLineLength = CLineBuffer::kMaxLineLength;
    int64_t maxTextBytes = CLineBuffer::kMaxTextBytes;
};

// The part of one line a replace-all changes, from its first match to the end of its last.
struct CLineReplacement {
    int32_t line;
    int32_t from;
    int32_t to;
    std::string text;
};

struct CReplacePlan {
    std::vector<CLineReplacement> lines;
    int64_t count = 0;
    // The text would pass its limits: nothing is to change.
    bool tooLarge = false;
};

class CTextSearch {
public:
    CTextSearch(const CLineBuffer& buffer, CSearchQuery query);

    // The first match starting at or after `from`.
    std::optional<CTextMatch> FindForward(TextPos from) const;
    // The last match starting before `from`.
    std::optional<CTextMatch> FindBackward(TextPos from) const;
    // Whether the text from `start` to `end` is a match.
    bool IsMatch(TextPos start, TextPos end) const;
    // Every match, left to right, none overlapping the one before, replaced by `replacement`.
    CReplacePlan PlanReplaceAll(const std::string& replacement, CTextLimits limits = {}) const;

private:
    bool MatchesAt(std::string_view line, std::size_t column) const;
    int32_t LineLength(int32_t line) const;

    const CLineBuffer& buffer;
    CSearchQuery query;
    std::string folded; // the query's text in small letters, when case does not count
};
