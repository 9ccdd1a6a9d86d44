#include "CLineBuffer.h"

#include <algorithm>
#include <atomic>
#include <istream>
#include <ostream>

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Shared by every buffer, so that no two texts ever get the same revision.
std::atomic<uint64_t> lastRevision{0};

// Where the line end at or after `from` begins, or the end.
std::size_t LineEndFrom(std::string_view file, std::size_t from) {
    while (from < file.size() && file[from] != kCr && file[from] != kLf)
        ++from;
    return from;
}

// Where the line after the line end at `end` begins.
std::size_t AfterLineEnd(std::string_view file, std::size_t end) {
    return end + (file[end] == kCr && end + 1 < file.size() && file[end + 1] == kLf ? 2 : 1);
}
} // namespace

CLineBuffer::CLineBuffer() : lengths(1, 0), blockStarts(1, 0) {
    shortLengths[0] = 1;
    Changed();
}

void CLineBuffer::Changed() noexcept {
    journal.clear();
    revision = lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CLineBuffer::Changed(const CTextChange& change) {
    if (journal.size() == kJournalLength)
        journal.erase(journal.begin());
    journal.push_back({revision, change});
    revision = lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool CLineBuffer::GetChangesSince(uint64_t since, std::vector<CTextChange>& changes) const {
    changes.clear();
    if (since == revision)
        return true;
    const auto first = std::find_if(journal.begin(), journal.end(),
                                    [&](const CJournalEntry& e) { return e.before == since; });
    if (first == journal.end())
        return false;
    for (auto e = first; e != journal.end(); ++e)
        changes.push_back(e->change);
    return true;
}

int32_t CLineBuffer::GetLongestLineLength() const {
    int32_t longest = 0;
    for (const CLongLine& l : longLines)
        longest = std::max(longest, l.length);
    for (int32_t length = kLong - 1; longest == 0 && length > 0; --length)
        if (shortLengths[std::size_t(length)] > 0)
            longest = length;
    return longest;
}

// --- finding lines ---------------------------------------------------------------------------

std::vector<CLineBuffer::CLongLine>::const_iterator CLineBuffer::LongFrom(int32_t line) const {
    return std::lower_bound(longLines.begin(), longLines.end(), line,
                            [](const CLongLine& l, int32_t at) { return l.line < at; });
}

std::size_t CLineBuffer::LengthOf(int32_t line) const {
    const uint8_t length = lengths[std::size_t(line)];
    return length != kLong ? length : std::size_t(LongFrom(line)->length);
}

std::size_t CLineBuffer::StartOf(int32_t line) const {
    const std::size_t blockFirst = std::size_t(line) >> kBlockShift << kBlockShift;
    std::size_t start = blockStarts[blockFirst >> kBlockShift];
    bool longBefore = false;
    for (std::size_t i = blockFirst; i < std::size_t(line); ++i) {
        start += lengths[i];
        longBefore |= lengths[i] == kLong;
    }
    if (longBefore)
        for (auto l = LongFrom(int32_t(blockFirst)); l != longLines.end() && l->line < line; ++l)
            start += std::size_t(l->length) - kLong;
    return start;
}

std::string_view CLineBuffer::GetLine(int32_t line) const {
    return std::string_view(bytes).substr(StartOf(line), LengthOf(line));
}

// --- keeping the lengths and offsets ---------------------------------------------------------

void CLineBuffer::SetLength(int32_t line, std::size_t length) {
    uint8_t& kept = lengths[std::size_t(line)];
    const bool wasLong = kept == kLong, isLong = length >= kLong;
    CountLength(kept, -1);
    CountLength(isLong ? kLong : uint8_t(length), 1);
    const auto at = longLines.begin() + (LongFrom(line) - longLines.cbegin());
    if (wasLong && isLong)
        at->length = int32_t(length);
    else if (wasLong)
        longLines.erase(at);
    else if (isLong)
        longLines.insert(at, {line, int32_t(length)});
    kept = isLong ? kLong : uint8_t(length);
}

void CLineBuffer::ReplaceLengths(int32_t first, int32_t count,
                                 const std::vector<std::size_t>& newLengths) {
    const auto newCount = int32_t(newLengths.size());
    // The long ones among the old lines go, those after them move, the new ones come.
    const auto from = longLines.begin() + (LongFrom(first) - longLines.cbegin());
    const auto to = longLines.begin() + (LongFrom(first + count) - longLines.cbegin());
    for (auto l = to; l != longLines.end(); ++l)
        l->line += newCount - count;
    std::vector<CLongLine> added;
    std::vector<uint8_t> codes(newLengths.size());
    for (std::size_t i = 0; i < newLengths.size(); ++i) {
        const bool isLong = newLengths[i] >= kLong;
        codes[i] = isLong ? kLong : uint8_t(newLengths[i]);
        if (isLong)
            added.push_back({first + int32_t(i), int32_t(newLengths[i])});
    }
    longLines.insert(longLines.erase(from, to), added.begin(), added.end());
    const auto at = lengths.begin() + first;
    for (auto old = at; old != at + count; ++old)
        CountLength(*old, -1);
    for (const uint8_t code : codes)
        CountLength(code, 1);
    if (newCount <= count) {
        std::copy(codes.begin(), codes.end(), at);
        lengths.erase(at + newCount, at + count);
    } else {
        std::copy(codes.begin(), codes.begin() + count, at);
        lengths.insert(at + count, codes.begin() + count, codes.end());
    }
}

void CLineBuffer::ShiftBlocks(int32_t line, std::ptrdiff_t delta) {
    for (std::size_t b = (std::size_t(line) >> kBlockShift) + 1; b < blockStarts.size(); ++b)
        blockStarts[b] = std::size_t(std::ptrdiff_t(blockStarts[b]) + delta);
}

std::size_t CLineBuffer::BytesOf(std::size_t first, std::size_t end) const {
    std::size_t total = 0;
    bool anyLong = false;
    for (std::size_t i = first; i < end; ++i) {
        total += lengths[i];
        anyLong |= lengths[i] == kLong;
    }
    if (anyLong)
        for (auto l = LongFrom(int32_t(first)); l != longLines.end() && std::size_t(l->line) < end;
             ++l)
            total += std::size_t(l->length) - kLong;
    return total;
}

void CLineBuffer::RebuildBlocks(int32_t fromLine) {
    const std::size_t lineCount = lengths.size();
    if (lineCount == 0) {
        blockStarts.clear();
        return;
    }
    const std::size_t blockCount = ((lineCount - 1) >> kBlockShift) + 1;
    std::size_t block = std::min(std::size_t(fromLine) >> kBlockShift, blockCount - 1);
    blockStarts.resize(blockCount);
    std::size_t start = blockStarts[block];
    auto longLine = LongFrom(int32_t(block << kBlockShift));
    for (; block < blockCount; ++block) {
        blockStarts[block] = start;
        const std::size_t first = block << kBlockShift;
        const std::size_t end = std::min(lineCount, first + (std::size_t(1) << kBlockShift));
        for (std::size_t i = first; i < end; ++i)
            start += lengths[i];
        for (; longLine != longLines.end() && std::size_t(longLine->line) < end; ++longLine)
            start += std::size_t(longLine->length) - kLong;
    }
}

void CLineBuffer::RenumberBlocks(int32_t firstLine, int32_t lastLine, int32_t lineDelta,
                                 std::ptrdiff_t byteDelta) {
    constexpr int32_t kFewLines = 8;
    if (lineDelta == 0 && firstLine == lastLine) {
        ShiftBlocks(firstLine, byteDelta);
        return;
    }
    if (lineDelta > kFewLines || lineDelta < -kFewLines) {
        RebuildBlocks(firstLine);
        return;
    }
    const std::size_t block = std::size_t(firstLine) >> kBlockShift;
    const std::size_t oldCount = blockStarts.size();
    const std::size_t newCount = ((lengths.size() - 1) >> kBlockShift) + 1;
    // A block after the edit begins where its first line began before, which was `lineDelta`
    // lines further up or down, and moved by the bytes the edit added; the lines between must
    // be past the edit, in the text as it was too.
    const std::size_t reached = std::size_t(std::max(lastLine, lastLine - lineDelta));
    const std::size_t moved = std::max((reached >> kBlockShift) + 1, block + 1);
    const std::size_t common = std::min(oldCount, newCount);
    for (std::size_t b = moved; b < common; ++b) {
        const std::size_t first = b << kBlockShift;
        const std::ptrdiff_t between =
            lineDelta > 0 ? -std::ptrdiff_t(BytesOf(first, first + std::size_t(lineDelta)))
                          : std::ptrdiff_t(BytesOf(first - std::size_t(-lineDelta), first));
        blockStarts[b] = std::size_t(std::ptrdiff_t(blockStarts[b]) + between + byteDelta);
    }
    blockStarts.resize(newCount);
    // The blocks the edit reached, and any new one at the end, counted from the one before.
    const auto count = [&](std::size_t b) {
        const std::size_t first = (b - 1) << kBlockShift;
        blockStarts[b] =
            blockStarts[b - 1] + BytesOf(first, first + (std::size_t(1) << kBlockShift));
    };
    for (std::size_t b = block + 1; b < std::min(moved, newCount); ++b)
        count(b);
    for (std::size_t b = std::max(common, moved); b < newCount; ++b)
        count(b);
}

// --- editing ---------------------------------------------------------------------------------

void CLineBuffer::Clear() noexcept {
    bytes.clear();
    lengths.clear();
    longLines.clear();
    blockStarts.clear();
    shortLengths.fill(0);
    Changed();
}

void CLineBuffer::AddLine(std::string_view text) {
    const auto line = int32_t(lengths.size());
    if ((std::size_t(line) & ((std::size_t(1) << kBlockShift) - 1)) == 0)
        blockStarts.push_back(bytes.size());
    bytes += text;
    lengths.push_back(0);
    CountLength(0, 1);
    SetLength(line, text.size());
    if (line == 0) {
        Changed();
        return;
    }
    const TextPos end{line - 1, GetLineLength(line - 1)};
    Changed({end, end, {line, int32_t(text.size())}});
}

void CLineBuffer::InsertChar(int32_t line, int32_t column, char byte) {
    InsertString(line, column, std::string_view(&byte, 1));
}

void CLineBuffer::InsertString(int32_t line, int32_t column, std::string_view text) {
    bytes.insert(OffsetOf({line, column}), text);
    SetLength(line, LengthOf(line) + text.size());
    ShiftBlocks(line, std::ptrdiff_t(text.size()));
    Changed({{line, column}, {line, column}, {line, column + int32_t(text.size())}});
}

void CLineBuffer::DeleteChars(int32_t line, int32_t column, int32_t count) {
    bytes.erase(OffsetOf({line, column}), std::size_t(count));
    SetLength(line, LengthOf(line) - std::size_t(count));
    ShiftBlocks(line, -std::ptrdiff_t(count));
    Changed({{line, column}, {line, column + count}, {line, column}});
}

void CLineBuffer::SplitLine(int32_t line, int32_t column) {
    const std::size_t length = LengthOf(line);
    ReplaceLengths(line, 1, {std::size_t(column), length - std::size_t(column)});
    RenumberBlocks(line, line + 1, 1, 0);
    Changed({{line, column}, {line, column}, {line + 1, 0}});
}

void CLineBuffer::JoinWithNext(int32_t line) {
    const TextPos end{line, GetLineLength(line)};
    ReplaceLengths(line, 2, {LengthOf(line) + LengthOf(line + 1)});
    RenumberBlocks(line, line, -1, 0);
    Changed({end, {line + 1, 0}, end});
}

TextPos CLineBuffer::Splice(TextPos start, TextPos end, const std::vector<std::string>& pieces) {
    const std::size_t from = OffsetOf(start), to = OffsetOf(end);
    const std::size_t bytesBefore = bytes.size();
    const std::size_t tail = LengthOf(end.line) - std::size_t(end.column);
    if (pieces.size() == 1) {
        bytes.replace(from, to - from, pieces.front());
    } else {
        std::string joined;
        std::size_t size = 0;
        for (const std::string& piece : pieces)
            size += piece.size();
        joined.reserve(size);
        for (const std::string& piece : pieces)
            joined += piece;
        bytes.replace(from, to - from, joined);
    }
    std::vector<std::size_t> newLengths(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        newLengths[i] = pieces[i].size();
    newLengths.front() += std::size_t(start.column);
    newLengths.back() += tail;
    const int32_t oldCount = end.line - start.line + 1, newCount = int32_t(pieces.size());
    ReplaceLengths(start.line, oldCount, newLengths);
    RenumberBlocks(start.line, start.line + newCount - 1, newCount - oldCount,
                   std::ptrdiff_t(bytes.size()) - std::ptrdiff_t(bytesBefore));
    const TextPos inserted{start.line + int32_t(pieces.size()) - 1,
                           int32_t(newLengths.back() - tail)};
    Changed({start, end, inserted});
    return inserted;
}

// Gives one piece more than there are line ends: a text that ends in one has an empty last piece,
// and an empty text gives one empty piece. InsertLines relies on there being at least one.
std::vector<std::string> CLineBuffer::SplitLines(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (std::size_t lineEnd; (lineEnd = text.find(kLineEnd, begin)) != std::string_view::npos;
         begin = lineEnd + kLineEnd.size())
        pieces.emplace_back(text.substr(begin, lineEnd - begin));
    pieces.emplace_back(text.substr(begin));
    return pieces;
}

TextPos CLineBuffer::InsertLines(TextPos at, const std::vector<std::string>& pieces) {
    return Splice(at, at, pieces);
}

TextPos CLineBuffer::Insert(TextPos at, std::string_view text) {
    return InsertLines(at, SplitLines(text));
}

void CLineBuffer::RemoveRange(TextPos start, TextPos end) {
    if (start.line == end.line) {
        DeleteChars(start.line, start.column, end.column - start.column);
        return;
    }
    Splice(start, end, {std::string()});
}

std::string CLineBuffer::InsertedForm(std::string_view text) {
    std::string form;
    form.reserve(text.size());
    // Stops at the first zero byte, even when the view is longer. CR LF is taken as a pair, so it
    // gives one line end and not two.
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\t') {
            form += kTabSpaces;
        } else if (text[i] == kCr) {
            if (i + 1 < text.size() && text[i + 1] == kLf)
                ++i;
            form += kLineEnd;
        } else {
            form += text[i];
        }
    }
    return form;
}

void CLineBuffer::InsertText(int32_t& line, int32_t& column, const char* text) {
    // The caller's line and column serve as the place to insert and are then moved to the end of
    // the inserted text.
    const TextPos end = Insert({line, column}, InsertedForm(text));
    line = end.line;
    column = end.column;
}

// --- reading out -----------------------------------------------------------------------------

std::vector<std::string> CLineBuffer::GetRangeLines(TextPos start, TextPos end) const {
    std::vector<std::string> pieces;
    pieces.reserve(std::size_t(end.line - start.line) + 1);
    ForEachLine(start.line, end.line, [&](int32_t line, std::string_view text) {
        const std::size_t to = line == end.line ? std::size_t(end.column) : text.size();
        const std::size_t from = line == start.line ? std::size_t(start.column) : 0;
        pieces.emplace_back(text.substr(from, to - from));
    });
    return pieces;
}

std::string CLineBuffer::GetRangeText(TextPos start, TextPos end) const {
    const std::size_t from = OffsetOf(start), to = OffsetOf(end);
    std::string text;
    text.reserve(to - from + std::size_t(end.line - start.line) * kLineEnd.size());
    ForEachLine(start.line, end.line, [&](int32_t line, std::string_view lineText) {
        if (line != start.line)
            text += kLineEnd;
        const std::size_t until = line == end.line ? std::size_t(end.column) : lineText.size();
        const std::size_t since = line == start.line ? std::size_t(start.column) : 0;
        text += lineText.substr(since, until - since);
    });
    return text;
}

std::string CLineBuffer::GetText() const {
    std::string text;
    text.reserve(bytes.size() + lengths.size() * kLineEnd.size());
    ForEachLine(0, GetLineCount() - 1, [&](int32_t, std::string_view line) {
        text += line;
        text += kLineEnd;
    });
    return text;
}

// --- the source-file format ------------------------------------------------------------------

void CLineBuffer::ReadFrom(std::istream& in) {
    std::string file;
    // The whole size at once where the stream tells it, so that the bytes are not copied as
    // they grow.
    if (std::streambuf* source = in.good() ? in.rdbuf() : nullptr) {
        const auto here = source->pubseekoff(0, std::ios::cur, std::ios::in);
        const auto end = source->pubseekoff(0, std::ios::end, std::ios::in);
        if (here != std::streampos(-1) && end != std::streampos(-1)) {
            source->pubseekpos(here, std::ios::in);
            if (end > here)
                file.reserve(std::size_t(end - here));
        }
    }
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        file.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return;
    if (in.eof())
        in.clear(std::ios::eofbit); // running into the end is how reading ends, not a failure
    ReadFrom(std::move(file));
}

void CLineBuffer::ReadFrom(std::string file) {
    std::size_t lineCount = 0;
    for (std::size_t begin = 0; begin < file.size(); ++lineCount) {
        const std::size_t end = LineEndFrom(file, begin);
        begin = end < file.size() ? AfterLineEnd(file, end) : end;
    }
    std::vector<uint8_t> readLengths;
    readLengths.reserve(std::max<std::size_t>(lineCount, 1));
    std::vector<CLongLine> readLong;
    // Each line's bytes move down over the line ends before them, in the file's own room.
    std::size_t kept = 0;
    for (std::size_t begin = 0; begin < file.size();) {
        const std::size_t end = LineEndFrom(file, begin);
        const std::size_t length = end - begin;
        if (kept != begin)
            std::copy(file.begin() + std::ptrdiff_t(begin), file.begin() + std::ptrdiff_t(end),
                      file.begin() + std::ptrdiff_t(kept));
        kept += length;
        if (length >= kLong)
            readLong.push_back({int32_t(readLengths.size()), int32_t(length)});
        readLengths.push_back(length >= kLong ? kLong : uint8_t(length));
        begin = end < file.size() ? AfterLineEnd(file, end) : end;
    }
    if (readLengths.empty())
        readLengths.push_back(0); // an empty file is one empty line
    file.resize(kept);
    if (file.capacity() / 2 > kept)
        file.shrink_to_fit(); // mostly line ends: their room goes back
    bytes = std::move(file);
    lengths = std::move(readLengths);
    longLines = std::move(readLong);
    shortLengths.fill(0);
    for (const uint8_t code : lengths)
        CountLength(code, 1);
    blockStarts.assign(1, 0);
    RebuildBlocks(0);
    Changed();
}

void CLineBuffer::WriteTo(std::ostream& out) const {
    ForEachLine(0, GetLineCount() - 1, [&](int32_t line, std::string_view text) {
        if (line > 0)
            out.write(kLineEnd.data(), static_cast<std::streamsize>(kLineEnd.size()));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
}
