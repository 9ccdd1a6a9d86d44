// The program text as lines of bytes (Windows-1251, taken as they come), with the editing
// operations of the editor view and the source-file format. Always at least one line.
//
// The lines' bytes follow one another in one string, without line ends; beside it, a byte per
// line holds its length (lines of 255 bytes or more keep theirs in a short table of their own),
// and every 64th line's offset is kept, so that a line is found by adding at most 63 lengths.
// A text takes little more room than its bytes, however many lines it has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "CTextChange.h"
#include "TextPos.h"

class CLineBuffer {
public:
    // The line end GetText and WriteTo put between lines, and the spaces a TAB becomes.
    static constexpr std::string_view kLineEnd = "\r\n";
    static constexpr std::string_view kTabSpaces = "    ";
    // The most a replace-all may make of a line (its columns are 32-bit) and of the whole text
    // (every line with its line end, as GetText joins them for the compiler and the colouring).
    static constexpr int64_t kMaxLineLength = INT32_MAX;
    static constexpr int64_t kMaxTextBytes = int64_t{1} << 30;

    // One empty line.
    CLineBuffer();

    // Positions and counts come from the editor, which keeps them inside the text; they are not
    // checked here.
    int32_t GetLineCount() const noexcept { return static_cast<int32_t>(lengths.size()); }
    // Valid until the next change of the text.
    std::string_view GetLine(int32_t line) const;
    int32_t GetLineLength(int32_t line) const { return static_cast<int32_t>(LengthOf(line)); }
    // Calls visit(line, text) for lines first..last in turn, at less cost than GetLine for each;
    // a visit that returns a bool stops the walk with false.
    template <typename Visit>
    void ForEachLine(int32_t first, int32_t last, Visit&& visit) const;
    // The bytes of every line, their line ends left out.
    std::size_t GetByteCount() const noexcept { return bytes.size(); }
    // The length of the longest line, kept as the text changes.
    int32_t GetLongestLineLength() const;
    // Changes with every edit. A value stands for one text only, in whichever buffer holds it,
    // so that a copy shares its original's value only while the two texts agree.
    uint64_t GetRevision() const noexcept { return revision; }
    // The changes from the text of revision `since` to this one, in the order they were made:
    // false when they are not all known (too many, or the text was replaced or read afresh).
    // Who keeps something worked out from the text (the colouring) keeps what they did not reach.
    bool GetChangesSince(uint64_t since, std::vector<CTextChange>& changes) const;
    // Removes every line, for a text built with AddLine: until then there is none.
    void Clear() noexcept;
    void AddLine(std::string_view text);
    void InsertChar(int32_t line, int32_t column, char byte);
    void InsertString(int32_t line, int32_t column, std::string_view text);
    // `count` does not reach past the end of the line.
    void DeleteChars(int32_t line, int32_t column, int32_t count);
    // The part from the column on becomes a new line after this one.
    void SplitLine(int32_t line, int32_t column);
    // The following line, which must exist, is appended to this one and removed.
    void JoinWithNext(int32_t line);
    // Inserts a text in the form GetRangeText gives: CR LF starts a new line and every other byte
    // is inserted as it is. Returns the position just after the inserted text.
    TextPos Insert(TextPos at, std::string_view text);
    // A text in that form cut into the pieces its line ends separate.
    static std::vector<std::string> SplitLines(std::string_view text);
    // Inserts pieces of lines: the first continues the line at `at`, each further one starts a
    // line of its own, and the rest of the line at `at` follows the last. Returns the position
    // just after them. Unlike a joined text, pieces keep any CR LF bytes a line holds.
    TextPos InsertLines(TextPos at, const std::vector<std::string>& pieces);
    // The pieces of lines between two positions, start not after end: one more than the line
    // ends between them.
    std::vector<std::string> GetRangeLines(TextPos start, TextPos end) const;
    // A typed or pasted text in that form: a TAB becomes four spaces, a CR (with the LF after it)
    // a line end, any other byte, a lone LF included, stays; a NUL ends the text.
    static std::string InsertedForm(std::string_view text);
    // Inserts a text up to its terminating NUL in its inserted form. On return the position is
    // just after the inserted text.
    void InsertText(int32_t& line, int32_t& column, const char* text);
    // The text between two positions, start not after end, lines separated by CR LF.
    std::string GetRangeText(TextPos start, TextPos end) const;
    void RemoveRange(TextPos start, TextPos end);
    // Every line followed by CR LF, the last one too: the text the compiler and the colouring
    // read, with its lines numbered as the editor's.
    std::string GetText() const;

    // Source files: CR LF between lines and nothing after the last. Reading, a line ends at LF,
    // CR LF or a lone CR, and a line end just before the end of the file adds no line; every
    // other byte, NUL included, is kept. A stream error leaves the text as it was and shows in
    // the stream's state.
    void ReadFrom(std::istream& in);
    // The same from a file's bytes, given away: the text is made in their own room.
    void ReadFrom(std::string file);
    void WriteTo(std::ostream& out) const;

private:
    // A line of kLong bytes or more, and its length.
    struct CLongLine {
        int32_t line;
        int32_t length;
    };
    // A change as GetChangesSince tells it, and the revision it was made on.
    struct CJournalEntry {
        uint64_t before;
        CTextChange change;
    };
    static constexpr int kBlockShift = 6; // every 64th line's offset is kept
    static constexpr uint8_t kLong = 255;
    static constexpr std::size_t kJournalLength = 64;

    // A change made at a place; or, without one, a text replaced as a whole.
    void Changed(const CTextChange& change);
    void Changed() noexcept;
    // Counts lines of a short length in or out.
    void CountLength(uint8_t code, int32_t by) {
        if (code != kLong)
            shortLengths[code] += by;
    }
    std::size_t LengthOf(int32_t line) const;
    std::size_t StartOf(int32_t line) const;
    std::size_t OffsetOf(TextPos p) const { return StartOf(p.line) + std::size_t(p.column); }
    // The first long line at or after `line`.
    std::vector<CLongLine>::const_iterator LongFrom(int32_t line) const;
    // Lines first..first+count-1 become lines of the given lengths; their bytes are the
    // caller's.
    void ReplaceLengths(int32_t first, int32_t count, const std::vector<std::size_t>& newLengths);
    void SetLength(int32_t line, std::size_t length);
    // The bytes of lines first..end-1.
    std::size_t BytesOf(std::size_t first, std::size_t end) const;
    // The kept offsets after an edit on `line` that moved the text after it by `delta` bytes and
    // no line; worked out again from a line's block on; or after an edit that left lines
    // firstLine..lastLine in place of others, `lineDelta` lines more, `byteDelta` bytes more.
    void ShiftBlocks(int32_t line, std::ptrdiff_t delta);
    void RebuildBlocks(int32_t fromLine);
    void RenumberBlocks(int32_t firstLine, int32_t lastLine, int32_t lineDelta,
                        std::ptrdiff_t byteDelta);
    // Puts pieces of lines in place of start..end (the general edit); returns their end.
    TextPos Splice(TextPos start, TextPos end, const std::vector<std::string>& pieces);

    std::string bytes;                         // every line's bytes, one after another
    std::vector<uint8_t> lengths;              // by line: its length, or kLong
    std::vector<CLongLine> longLines;          // by line
    std::vector<std::size_t> blockStarts;      // the offset of line 64 b, by b
    std::array<int32_t, kLong> shortLengths{}; // how many lines have each length below kLong
    std::vector<CJournalEntry> journal;        // the latest changes, oldest first
    uint64_t revision = 0;
};

template <typename Visit>
void CLineBuffer::ForEachLine(int32_t first, int32_t last, Visit&& visit) const {
    if (first > last)
        return;
    std::size_t start = StartOf(first);
    auto longLine = LongFrom(first);
    for (int32_t line = first; line <= last; ++line) {
        std::size_t length = lengths[std::size_t(line)];
        if (length == kLong)
            length = std::size_t((longLine++)->length);
        const std::string_view text = std::string_view(bytes).substr(start, length);
        if constexpr (std::is_same_v<decltype(visit(line, text)), bool>) {
            if (!visit(line, text))
                return;
        } else {
            visit(line, text);
        }
        start += length;
    }
}
