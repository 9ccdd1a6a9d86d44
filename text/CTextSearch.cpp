#include "CTextSearch.h"

#include <algorithm>
#include <utility>

#include "Cp1251.h"

namespace {
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}
} // namespace

CTextSearch::CTextSearch(const CLineBuffer& buffer, CSearchQuery query)
    : buffer(buffer), query(std::move(query)) {
    // Folded once here rather than at each column. Folding goes byte by byte, so the length stays
    // that of the query and one index serves both texts.
    folded = this->query.text;
    for (char& c : folded)
        c = static_cast<char>(cp1251::ToLower(Byte(c)));
}

int32_t CTextSearch::LineLength(int32_t line) const {
    return buffer.GetLineLength(line);
}

bool CTextSearch::MatchesAt(std::string_view line, std::size_t column) const {
    const std::size_t length = query.text.size();
    if (length == 0 || column + length > line.size())
        return false;
    if (query.matchCase) {
        if (line.compare(column, length, query.text) != 0)
            return false;
    } else {
        for (std::size_t i = 0; i < length; ++i)
            if (cp1251::ToLower(Byte(line[column + i])) != Byte(folded[i]))
                return false;
    }
    if (!query.wholeWord)
        return true;
    const bool wordBefore = column > 0 && cp1251::IsWordChar(Byte(line[column - 1]));
    const bool wordAfter =
        column + length < line.size() && cp1251::IsWordChar(Byte(line[column + length]));
    return !wordBefore && !wordAfter;
}

std::optional<CTextMatch> CTextSearch::FindForward(TextPos from) const {
    const auto length = static_cast<int32_t>(query.text.size());
    if (length == 0)
        return std::nullopt;
    std::optional<CTextMatch> found;
    buffer.ForEachLine(std::max(from.line, 0), buffer.GetLineCount() - 1,
                       [&](int32_t line, std::string_view text) {
                           const auto lineLength = static_cast<int32_t>(text.size());
                           for (int32_t column = line == from.line ? std::max(from.column, 0) : 0;
                                column + length <= lineLength; ++column)
                               if (MatchesAt(text, static_cast<std::size_t>(column))) {
                                   found = CTextMatch{{line, column}, {line, column + length}};
                                   return false;
                               }
                           return true;
                       });
    return found;
}

std::optional<CTextMatch> CTextSearch::FindBackward(TextPos from) const {
    const auto length = static_cast<int32_t>(query.text.size());
    if (length == 0)
        return std::nullopt;
    for (int32_t line = std::min(from.line, buffer.GetLineCount() - 1); line >= 0; --line) {
        const std::string_view text = buffer.GetLine(line);
        int32_t column = static_cast<int32_t>(text.size()) - length;
        if (line == from.line)
            column = std::min(column, from.column - 1);
        for (; column >= 0; --column)
            if (MatchesAt(text, static_cast<std::size_t>(column)))
                return CTextMatch{{line, column}, {line, column + length}};
    }
    return std::nullopt;
}

bool CTextSearch::IsMatch(TextPos start, TextPos end) const {
    // The line is checked before GetLine, which does not check it; an end past the line is left to
    // MatchesAt.
    return start.line == end.line && start.line >= 0 && start.line < buffer.GetLineCount() &&
           end.column - start.column == static_cast<int32_t>(query.text.size()) &&
           start.column >= 0 && MatchesAt(buffer.GetLine(start.line), std::size_t(start.column));
}

CReplacePlan CTextSearch::PlanReplaceAll(const std::string& replacement, CTextLimits limits) const {
    CReplacePlan plan;
    const std::size_t length = query.text.size();
    if (length == 0)
        return plan;
    const int64_t growth = static_cast<int64_t>(replacement.size()) - static_cast<int64_t>(length);
    int64_t textBytes = 0;
    int64_t planBytes = 0; // a part of the new text: past the limit, so would the text be
    bool tooLarge = false;
    buffer.ForEachLine(0, buffer.GetLineCount() - 1, [&](int32_t line, std::string_view text) {
        int64_t lineLength = static_cast<int64_t>(text.size());
        std::optional<CLineReplacement> changed;
        std::size_t copied = 0; // of the line, into the replacement's text
        for (std::size_t column = 0; column + length <= text.size();) {
            if (!MatchesAt(text, column)) {
                ++column;
                continue;
            }
            lineLength += growth;
            planBytes += static_cast<int64_t>(column - copied + replacement.size());
            if (lineLength > limits.maxLineLength || planBytes > limits.maxTextBytes) {
                tooLarge = true;
                return false;
            }
            if (!changed)
                changed = CLineReplacement{line, static_cast<int32_t>(column), 0, {}};
            else
                changed->text.append(text.substr(copied, column - copied));
            changed->text += replacement;
            column += length;
            copied = column;
            changed->to = static_cast<int32_t>(column);
            ++plan.count;
        }
        if (changed)
            plan.lines.push_back(std::move(*changed));
        textBytes += lineLength + static_cast<int64_t>(CLineBuffer::kLineEnd.size());
        return true;
    });
    if (tooLarge)
        return CReplacePlan{{}, 0, true};
    if (textBytes > limits.maxTextBytes)
        return CReplacePlan{{}, 0, true};
    return plan;
}
