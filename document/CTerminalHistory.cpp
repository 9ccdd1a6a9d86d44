#include "CTerminalHistory.h"

#include <algorithm>

CTerminalHistory::CTerminalHistory(size_t maxLines, size_t maxBytes)
    : maxLines(std::max<size_t>(maxLines, 1)), maxBytes(maxBytes), starts{0} {}

void CTerminalHistory::Append(std::string_view bytes) {
    if (bytes.size() > maxBytes) {
        // The text alone overfills the history: everything before it goes, and its beginning,
        // which is never copied in.
        while (size() > 1)
            DropFirstLine();
        // The last line's old bytes leave through `first`; the new ones cut off here never enter
        // `text`, so `skipped` counts them for droppedBytes.
        first += text.size();
        text.clear();
        starts.front() = first;
        skipped += bytes.size() - maxBytes;
        bytes.remove_prefix(bytes.size() - maxBytes);
    }
    text.insert(text.end(), bytes.begin(), bytes.end());
    KeepWithinBounds();
}

void CTerminalHistory::NewLine() {
    const uint64_t number = droppedLines + size() - 1;
    const size_t length = Length(size() - 1);
    // An earlier line no longer than this one is dropped sooner, so it can never be the longest
    // again: ended lengths 5, 3, 4 leave 5, 4.
    while (!longest.empty() && longest.back().second <= length)
        longest.pop_back();
    longest.emplace_back(number, length);
    starts.push_back(first + text.size());
    KeepWithinBounds();
}

void CTerminalHistory::TakeBackCharacter() {
    if (Length(size() - 1) > 0)
        text.pop_back();
}

void CTerminalHistory::MarkSeparator() {
    const uint64_t number = droppedLines + size() - 1;
    if (separators.empty() || separators.back() != number)
        separators.push_back(number);
}

bool CTerminalHistory::IsSeparator(size_t line) const {
    return std::binary_search(separators.begin(), separators.end(), droppedLines + line);
}

std::string CTerminalHistory::Piece(size_t line, size_t from, size_t count) const {
    const size_t length = Length(line);
    from = std::min(from, length);
    count = std::min(count, length - from);
    const auto start = text.begin() + std::ptrdiff_t(starts[line] - first + from);
    return std::string(start, start + std::ptrdiff_t(count));
}

CTerminalHistory::CExtent CTerminalHistory::GetExtent() const {
    const size_t last = Length(size() - 1);
    // The last line has not ended, so `longest` lacks it and its length is compared here.
    return {size(), std::max(longest.empty() ? 0 : longest.front().second, last), last,
            droppedLines, first + skipped};
}

void CTerminalHistory::DropFirstLine() {
    const size_t length = Length(0);
    text.erase(text.begin(), text.begin() + std::ptrdiff_t(length));
    first += length;
    starts.pop_front();
    ++droppedLines;
    while (!longest.empty() && longest.front().first < droppedLines)
        longest.pop_front();
    while (!separators.empty() && separators.front() < droppedLines)
        separators.pop_front();
}

void CTerminalHistory::KeepWithinBounds() {
    while (size() > maxLines || (text.size() > maxBytes && size() > 1))
        DropFirstLine();
    if (text.size() > maxBytes) {
        // One line longer than the whole history may be: its beginning goes.
        const size_t excess = text.size() - maxBytes;
        text.erase(text.begin(), text.begin() + std::ptrdiff_t(excess));
        first += excess;
        starts.front() = first;
    }
}
