/*
 * Keeps a text as a vector of lines without their line ends and changes it by places given as line
 * and column. Each change ends in Changed, which gives the buffer a new revision, so equal
 * revisions mean the text has not been altered in between. Inserted text is split into pieces and
 * spliced in as whole lines, while ranges are read or removed by treating the first and last line
 * apart from those between. Places are used as given, so callers must pass lines that exist and
 * ranges whose start is not after their end.
 */
#include "CLineBuffer.h"

#include <atomic>
#include <istream>
#include <ostream>

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Shared by every buffer, so that no two texts ever get the same revision.
std::atomic<uint64_t> lastRevision{0};
} // namespace

// A new text is one empty line, so place 0, 0 exists from the start.
CLineBuffer::CLineBuffer() : lines(1) {
    Changed();
}

void CLineBuffer::Changed() noexcept {
    // The addition is atomic, so two buffers changing at once on different threads still get
    // different numbers. Nothing else is ordered by the counter, so relaxed order is enough.
    revision = lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Leaves no line at all, unlike a new buffer; a line must be added before places can be used
// again.
void CLineBuffer::Clear() noexcept {
    lines.clear();
    Changed();
}

void CLineBuffer::AddLine(std::string text) {
    lines.push_back(std::move(text));
    Changed();
}

void CLineBuffer::InsertChar(int32_t line, int32_t column, char byte) {
    lines[line].insert(lines[line].begin() + column, byte);
    Changed();
}

void CLineBuffer::InsertString(int32_t line, int32_t column, std::string_view text) {
    lines[line].insert(static_cast<std::size_t>(column), text);
    Changed();
}

void CLineBuffer::DeleteChars(int32_t line, int32_t column, int32_t count) {
    lines[line].erase(static_cast<std::size_t>(column), static_cast<std::size_t>(count));
    Changed();
}

void CLineBuffer::SplitLine(int32_t line, int32_t column) {
    // The tail is copied out before the line is cut, and goes in as a line of its own right after
    // it.
    std::string tail = lines[line].substr(static_cast<std::size_t>(column));
    lines[line].erase(static_cast<std::size_t>(column));
    lines.insert(lines.begin() + line + 1, std::move(tail));
    Changed();
}

void CLineBuffer::JoinWithNext(int32_t line) {
    lines[line] += lines[line + 1];
    lines.erase(lines.begin() + line + 1);
    Changed();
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

TextPos CLineBuffer::InsertLines(TextPos at, std::vector<std::string> pieces) {
    std::string& first = lines[at.line];
    const auto column = static_cast<std::size_t>(at.column);
    if (pieces.size() == 1) {
        first.insert(column, pieces.front());
        Changed();
        return {at.line, at.column + static_cast<int32_t>(pieces.front().size())};
    }
    // Built as whole lines, so that a long text costs one pass rather than one insertion per line.
    std::string tail = first.substr(column);
    first.replace(column, std::string::npos, pieces.front());
    // Measured before the tail is added to the last piece, or the end would lie behind the old
    // text. Inserting "x" and "yz" at column 2 of "abcd" gives "abx" and "yzcd", with the end at
    // column 2 of the second line.
    const TextPos end{at.line + static_cast<int32_t>(pieces.size()) - 1,
                      static_cast<int32_t>(pieces.back().size())};
    pieces.back() += tail;
    // Inserting may move the lines in memory, so the reference first must not be used from here
    // on.
    lines.insert(lines.begin() + at.line + 1, std::make_move_iterator(pieces.begin() + 1),
                 std::make_move_iterator(pieces.end()));
    Changed();
    return end;
}

TextPos CLineBuffer::Insert(TextPos at, std::string_view text) {
    return InsertLines(at, SplitLines(text));
}

std::vector<std::string> CLineBuffer::GetRangeLines(TextPos start, TextPos end) const {
    const auto from = static_cast<std::size_t>(start.column);
    // Within one line the length is the difference of the columns; otherwise the pieces come out
    // in the form InsertLines takes, so they can be put back later.
    if (start.line == end.line)
        return {lines[start.line].substr(from, static_cast<std::size_t>(end.column) - from)};
    std::vector<std::string> pieces{lines[start.line].substr(from)};
    for (int32_t i = start.line + 1; i < end.line; ++i)
        pieces.push_back(lines[i]);
    pieces.push_back(lines[end.line].substr(0, static_cast<std::size_t>(end.column)));
    return pieces;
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

std::string CLineBuffer::GetRangeText(TextPos start, TextPos end) const {
    const std::string& first = lines[start.line];
    if (start.line == end.line)
        return first.substr(static_cast<std::size_t>(start.column),
                            static_cast<std::size_t>(end.column - start.column));
    std::string text = first.substr(static_cast<std::size_t>(start.column));
    for (int32_t i = start.line + 1; i < end.line; ++i) {
        text += kLineEnd;
        text += lines[i];
    }
    text += kLineEnd;
    text.append(lines[end.line], 0, static_cast<std::size_t>(end.column));
    return text;
}

void CLineBuffer::RemoveRange(TextPos start, TextPos end) {
    if (start.line == end.line) {
        DeleteChars(start.line, start.column, end.column - start.column);
        return;
    }
    std::string& first = lines[start.line];
    first.erase(static_cast<std::size_t>(start.column));
    first.append(lines[end.line], static_cast<std::size_t>(end.column));
    lines.erase(lines.begin() + start.line + 1, lines.begin() + end.line + 1);
    Changed();
}

// Puts a line end after the last line too, unlike WriteTo and GetRangeText, which put them only
// between lines.
std::string CLineBuffer::GetText() const {
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + kLineEnd.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

void CLineBuffer::ReadFrom(std::istream& in) {
    std::string bytes;
    char chunk[1 << 16];
    // The last, shorter chunk makes read fail although bytes arrived, so the count is tested as
    // well.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    // A broken stream leaves the old text and its revision as they were.
    if (in.bad())
        return;
    if (in.eof())
        in.clear(std::ios::eofbit); // running into the end is how reading ends, not a failure

    std::vector<std::string> read;
    std::size_t begin = 0;
    // CR LF, a lone CR and a lone LF each end a line. "a", LF, LF, "b" gives three lines, the
    // middle one empty, while a line end at the very end of the bytes starts no further line.
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", begin);
        if (end == std::string::npos) {
            read.emplace_back(bytes, begin);
            break;
        }
        read.emplace_back(bytes, begin, end - begin);
        begin =
            end + (bytes[end] == kCr && end + 1 < bytes.size() && bytes[end + 1] == kLf ? 2 : 1);
    }
    lines = std::move(read);
    if (lines.empty())
        lines.emplace_back(); // an empty file is one empty line
    Changed();
}

void CLineBuffer::WriteTo(std::ostream& out) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A text of one empty line writes no bytes, which ReadFrom turns back into one empty line.
        if (i > 0)
            out.write(kLineEnd.data(), static_cast<std::streamsize>(kLineEnd.size()));
        out.write(lines[i].data(), static_cast<std::streamsize>(lines[i].size()));
    }
}
