// The line buffer: its editing operations and the source-file format.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "BufferLines.h"
#include "text/CLineBuffer.h"

namespace {

// Builds a buffer from the bytes of a file. Only a stream error counts as a failure here; reaching
// the end of the stream is the normal outcome.
CLineBuffer Read(const std::string& bytes) {
    CLineBuffer buffer;
    std::istringstream in(bytes);
    buffer.ReadFrom(in);
    EXPECT_FALSE(in.bad());
    return buffer;
}

// Gives the bytes a saved file would have. They differ from GetText, which puts a line end after
// the last line too.
std::string Written(const CLineBuffer& buffer) {
    std::ostringstream out;
    buffer.WriteTo(out);
    return out.str();
}

// There is no buffer without lines: even an empty text is one empty line. GetText ends that line
// and so gives "\r\n", while writing puts line ends only between lines and gives nothing.
TEST(LineBuffer, ANewBufferHoldsOneEmptyLine) {
    const CLineBuffer buffer;
    EXPECT_EQ(LinesOf(buffer), Lines{""});
    EXPECT_EQ(buffer.GetText(), "\r\n");
    EXPECT_EQ(Written(buffer), "");
}

// The edits build on one another in a single buffer, so each expected text is also the start of
// the next edit, and their order matters.
TEST(LineBuffer, LineEdits) {
    CLineBuffer buffer = BufferOf({"abc", "de"});
    buffer.InsertChar(0, 1, 'X');
    EXPECT_EQ(LinesOf(buffer), (Lines{"aXbc", "de"}));
    // Column 2 is the length of "de": inserting at the very end of a line is allowed.
    buffer.InsertString(1, 2, "fg");
    EXPECT_EQ(LinesOf(buffer), (Lines{"aXbc", "defg"}));
    // The arguments are line, column and count, so this takes "Xb" out of "aXbc".
    buffer.DeleteChars(0, 1, 2);
    EXPECT_EQ(LinesOf(buffer), (Lines{"ac", "defg"}));
    buffer.JoinWithNext(0);
    EXPECT_EQ(LinesOf(buffer), (Lines{"acdefg"}));
    // A count of zero at the end of the line is valid and changes nothing.
    buffer.DeleteChars(0, 6, 0);
    EXPECT_EQ(LinesOf(buffer), (Lines{"acdefg"}));
    buffer.InsertChar(0, 6, '\0'); // bytes are taken as they come
    // The length 7 is passed because a string made from the bare literal would end before the NUL.
    EXPECT_EQ(buffer.GetLine(0), std::string("acdefg\0", 7));
}

// Splitting at either end of a line is allowed and leaves an empty line on that side; the line "z"
// below moves down in each case.
TEST(LineBuffer, SplitLine) {
    const struct {
        int32_t column;
        Lines lines;
    } cases[] = {
        {0, {"", "abc", "z"}},
        {1, {"a", "bc", "z"}},
        {3, {"abc", "", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        CLineBuffer buffer = BufferOf({"abc", "z"});
        buffer.SplitLine(0, c.column);
        EXPECT_EQ(LinesOf(buffer), c.lines);
    }
}

// Text as it is pasted: a tab becomes four spaces whatever its column, and a CR with or without a
// LF ends a line, while a lone LF stays in the line as a byte. In "\r\r\n" the first CR ends one
// line and the CR LF another, so an empty line comes between.
TEST(LineBuffer, InsertText) {
    const struct {
        const char* text;
        Lines lines;
        TextPos end;
    } cases[] = {
        {"x\ty", {"12x    y34", "z"}, {0, 8}},
        {"a\rb", {"12a", "b34", "z"}, {1, 1}},
        {"a\r\nb", {"12a", "b34", "z"}, {1, 1}},
        {"a\nb", {"12a\nb34", "z"}, {0, 5}},
        {"\r", {"12", "34", "z"}, {1, 0}},
        {"\r\n\r\n", {"12", "", "34", "z"}, {2, 0}},
        {"\r\r\n", {"12", "", "34", "z"}, {2, 0}},
        {"", {"1234", "z"}, {0, 2}},
        {"a\r\tb\rc", {"12a", "    b", "c34", "z"}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLineBuffer buffer = BufferOf({"1234", "z"});
        int32_t line = 0, column = 2;
        // Line and column are changed by the call to the end of the inserted text. For "x\ty" six
        // characters go in at column 2, which gives {0, 8}.
        buffer.InsertText(line, column, c.text);
        EXPECT_EQ(LinesOf(buffer), c.lines);
        EXPECT_EQ((TextPos{line, column}), c.end);
    }
}

// The inverse of GetRangeText: only CR LF ends a line, every other byte goes in as it is.
TEST(LineBuffer, InsertTakesTheRangeTextForm) {
    const struct {
        std::string text;
        Lines lines;
        TextPos end;
    } cases[] = {
        {"x\ty", {"12x\ty34", "z"}, {0, 5}},
        {"a\rb", {"12a\rb34", "z"}, {0, 5}},
        {"a\nb", {"12a\nb34", "z"}, {0, 5}},
        {"a\r\nb", {"12a", "b34", "z"}, {1, 1}},
        {"\r\n", {"12", "34", "z"}, {1, 0}},
        {"\r\n\r\n", {"12", "", "34", "z"}, {2, 0}},
        {"\r\r\n\n", {"12\r", "\n34", "z"}, {1, 1}},
        {"", {"1234", "z"}, {0, 2}},
        {std::string("a\0b", 3), {std::string("12a\0b34", 7), "z"}, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLineBuffer buffer = BufferOf({"1234", "z"});
        const TextPos end = buffer.Insert({0, 2}, c.text);
        EXPECT_EQ(LinesOf(buffer), c.lines);
        EXPECT_EQ(end, c.end);
        // The end that Insert returned has to mark off exactly what went in. Reading that range
        // gives the same bytes back, and removing it restores the lines. For "\r\r\n\n" the first
        // CR stays in "12\r", the CR LF splits, and the LF starts "\n34", so the end is {1, 1}.
        EXPECT_EQ(buffer.GetRangeText({0, 2}, end), c.text);
        buffer.RemoveRange({0, 2}, end);
        EXPECT_EQ(LinesOf(buffer), (Lines{"1234", "z"}));
    }
}

TEST(LineBuffer, InsertedFormStopsAtANul) {
    // The length is given so that the bytes after the NUL reach the call and can be seen to be
    // dropped.
    EXPECT_EQ(CLineBuffer::InsertedForm(std::string("a\tb\0c\rd", 8)), "a    b");
    // Each CR or CR LF comes out as CR LF and the lone LF stays as it is: two line ends, a LF
    // byte, and a last line end.
    EXPECT_EQ(CLineBuffer::InsertedForm("\r\r\n\n\r"), "\r\n\r\n\n\r\n");
}

// The end of a range is not part of it, and removal joins what is left of its first and last
// lines: "ab" and "h" become "abh". A range from {0, 4} to {1, 0} holds nothing but the line end,
// so removing it joins two lines.
TEST(LineBuffer, Ranges) {
    const struct {
        TextPos start, end;
        const char* text;
        Lines afterRemoval;
    } cases[] = {
        {{0, 2}, {2, 1}, "cd\r\nef\r\ng", {"abh"}}, {{0, 1}, {0, 3}, "bc", {"ad", "ef", "gh"}},
        {{1, 1}, {1, 1}, "", {"abcd", "ef", "gh"}}, {{0, 4}, {1, 0}, "\r\n", {"abcdef", "gh"}},
        {{0, 0}, {2, 2}, "abcd\r\nef\r\ngh", {""}}, {{1, 2}, {2, 0}, "\r\n", {"abcd", "efgh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLineBuffer buffer = BufferOf({"abcd", "ef", "gh"});
        EXPECT_EQ(buffer.GetRangeText(c.start, c.end), c.text);
        buffer.RemoveRange(c.start, c.end);
        EXPECT_EQ(LinesOf(buffer), c.afterRemoval);
    }
}

TEST(LineBuffer, GetTextEndsEveryLine) {
    EXPECT_EQ(BufferOf({"a", "", "b"}).GetText(), "a\r\n\r\nb\r\n");
}

// Reading takes one line end at the end of the file as closing the last line, and writing does not
// put it back. So "a\r\nb\r\n" comes back shorter, and "a\r\n\r\n" keeps just one of its two line
// ends.
TEST(LineBuffer, TheFourRoundTripsOfTheFileFormat) {
    const struct {
        std::string file;
        Lines lines;
        std::string rewritten;
    } cases[] = {
        {"a\r\nb", {"a", "b"}, "a\r\nb"},
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n"},
        {"\r\n", {""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CLineBuffer buffer = Read(c.file);
        EXPECT_EQ(LinesOf(buffer), c.lines);
        EXPECT_EQ(Written(buffer), c.rewritten);
    }
}

// Unlike inserting, reading takes a lone LF as a line end too, besides CR and CR LF. In "a\n\rb"
// the two bytes are in the other order and count as two line ends. Tabs, NULs and bytes above 127
// are kept as they are.
TEST(LineBuffer, ReadingLineEndsAndBytes) {
    const struct {
        std::string file;
        Lines lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r", {"a"}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "", "b"}},
        {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string(1, '\0')}},
        {"\xC0\xFF\x98\t  ", {"\xC0\xFF\x98\t  "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(LinesOf(Read(c.file)), c.lines);
    }
}

TEST(LineBuffer, WritingPutsCrLfBetweenLinesOnly) {
    EXPECT_EQ(Written(BufferOf({"a", "", "b"})), "a\r\n\r\nb");
    EXPECT_EQ(Written(BufferOf({"", ""})), "\r\n");
    EXPECT_EQ(Written(BufferOf({std::string("\0x", 2)})), std::string("\0x", 2));
}

TEST(LineBuffer, ReadingReplacesTheWholeText) {
    CLineBuffer buffer = BufferOf({"old", "text", "here"});
    std::istringstream in("new");
    buffer.ReadFrom(in);
    EXPECT_EQ(LinesOf(buffer), Lines{"new"});
    // The stream is left at its end without its fail flag, so a caller can tell a complete reading
    // from a failed one.
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.fail());
}

TEST(LineBuffer, AStreamErrorLeavesTheTextAsItWas) {
    // Throws as soon as the stream asks for its first byte. An istream catches this and sets its
    // bad flag, and passes the exception on only if asked to, which is not done here.
    struct CFailingBuffer : std::streambuf {
        int_type underflow() override { throw std::runtime_error("disk gone"); }
    } failing;
    std::istream in(&failing);
    CLineBuffer buffer = BufferOf({"kept"});
    buffer.ReadFrom(in);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(LinesOf(buffer), Lines{"kept"});
}

TEST(LineBuffer, ALargeFileIsReadWhole) {
    std::string file;
    for (int i = 0; i < 1'000'000; ++i)
        file += "строка " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    ASSERT_GT(file.size(), 10'000'000u);
    const CLineBuffer buffer = Read(file);
    // An ASSERT, since the line looked up next exists only if the count is right.
    ASSERT_EQ(buffer.GetLineCount(), 1'000'000);
    EXPECT_EQ(buffer.GetLine(999'999), "строка 999999");
    // GetText writes CR LF after each line, one byte more than the file has where i is divisible
    // by 3. From 0 to 999,999 that is 333,334 lines, hence a third of a million rounded down, plus
    // 1.
    EXPECT_EQ(buffer.GetText().size(), file.size() + 1'000'000 / 3 + 1);
}

// Pieces of lines taken out and put back give the text as it was, also where a line holds the
// bytes of a line end; the joined text could not tell those from a line end.
TEST(LineBuffer, PiecesOfLinesRoundTrip) {
    // A range gives one piece more than the line ends it crosses: the rest of the first line,
    // whole lines between, and the start of the last. An empty range is therefore one empty piece,
    // and a range holding just a line end is two.
    const struct {
        Lines lines;
        TextPos start, end;
        std::vector<std::string> pieces;
    } cases[] = {
        {{"abcd"}, {0, 1}, {0, 3}, {"bc"}},
        {{"abcd", "ef", "gh"}, {0, 2}, {2, 1}, {"cd", "ef", "g"}},
        {{"a\r\nb", "c"}, {0, 0}, {1, 1}, {"a\r\nb", "c"}},
        {{"ab", ""}, {0, 2}, {1, 0}, {"", ""}},
        {{"ab"}, {0, 1}, {0, 1}, {""}},
    };
    for (const auto& c : cases) {
        CLineBuffer buffer = BufferOf(c.lines);
        EXPECT_EQ(buffer.GetRangeLines(c.start, c.end), c.pieces);
        buffer.RemoveRange(c.start, c.end);
        EXPECT_EQ(buffer.InsertLines(c.start, c.pieces), c.end);
        EXPECT_EQ(LinesOf(buffer), c.lines);
    }
    // Only CR LF splits; the lone CR and LF stay in the last piece.
    EXPECT_EQ(CLineBuffer::SplitLines("a\r\n\r\nb\rc\n"),
              (std::vector<std::string>{"a", "", "b\rc\n"}));
}

} // namespace
