// The terminal's text, bounded as every terminal's is: at most a number of lines and a number of
// bytes, the oldest text dropped first, the beginning of a single overlong line too. Every change
// costs the same however full the history is (nothing of it is copied or moved), and what a view
// needs to size itself is at hand without a look at the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

// A place in the terminal's text that outlives the dropping of old lines: the line counts every
// line the history ever held.
struct CTerminalPlace {
    uint64_t line = 0;
    size_t column = 0;
    auto operator<=>(const CTerminalPlace&) const = default;
};

// Where a program stands in what it printed, after a step back: the text from `from` to `to` it
// printed in a later state.
struct CTerminalMark {
    CTerminalPlace from;
    CTerminalPlace to;
    bool operator==(const CTerminalMark&) const = default;
};

class CTerminalHistory {
public:
    // A full history scrolls and paints as fast as an empty one: only what shows is read.
    static constexpr size_t kMaxLines = 100000;
    static constexpr size_t kMaxBytes = size_t{16} << 20;

    // What a view needs to size itself and to tell what changed.
    struct CExtent {
        size_t lines = 0;
        size_t longest = 0;        // the length of the longest line
        size_t lastLength = 0;     // the length of the last line
        uint64_t droppedLines = 0; // lines dropped from the top since the history began
        uint64_t droppedBytes = 0; // bytes dropped likewise, a line's beginning among them
        bool operator==(const CExtent&) const = default;
    };

    // Reads the lines one by one, each a copy.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator(const CTerminalHistory* history, size_t line)
            : history(history), line(line) {}
        std::string operator*() const { return (*history)[line]; }
        const_iterator& operator++() {
            ++line;
            return *this;
        }
        const_iterator operator++(int) { return {history, line++}; }
        bool operator==(const const_iterator& other) const { return line == other.line; }

    private:
        const CTerminalHistory* history;
        size_t line;
    };

    // One empty line.
    explicit CTerminalHistory(size_t maxLines = kMaxLines, size_t maxBytes = kMaxBytes);

    // The last line grows by `text`.
    void Append(std::string_view text);
    // A new, empty last line.
    void NewLine();
    // The last line loses its last character, if it has one.
    void TakeBackCharacter();
    // Marks the last line as the separator before a run: a view draws it apart from the text.
    void MarkSeparator();
    bool IsSeparator(size_t line) const;

    size_t size() const { return starts.size(); }
    size_t Length(size_t line) const { return size_t(End(line) - starts[line]); }
    std::string operator[](size_t line) const { return Piece(line, 0, Length(line)); }
    std::string back() const { return (*this)[size() - 1]; }
    // At most `count` characters of the line from column `from` on.
    std::string Piece(size_t line, size_t from, size_t count) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    size_t GetBytes() const { return text.size(); }
    CExtent GetExtent() const;

private:
    uint64_t End(size_t line) const {
        return line + 1 < starts.size() ? starts[line + 1] : first + text.size();
    }
    void DropFirstLine();
    void KeepWithinBounds();

    size_t maxLines;
    size_t maxBytes;
    std::deque<char> text;       // the lines' bytes one after another, nothing between them
    std::deque<uint64_t> starts; // where each line begins, counted from the first byte ever kept
    uint64_t first = 0;          // where the first byte kept lies in that count
    uint64_t droppedLines = 0;
    uint64_t skipped = 0; // bytes dropped before they were kept
    // The lines that ended, as (line number since the history began, length), each longer than
    // every later one: the first is the longest of those still kept.
    std::deque<std::pair<uint64_t, size_t>> longest;
    // The separator lines, by their number since the history began, in order.
    std::deque<uint64_t> separators;
};
