// The terminal's bounded history: the oldest text goes first, a single overlong line loses its
// beginning, and the extent a view sizes itself by stays true however the text was cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "document/CTerminalDoc.h"
#include "document/CTerminalHistory.h"

namespace {

using Extent = CTerminalHistory::CExtent;

// Copies the lines into plain strings, so that a whole history compares with a vector in one check
// and a failure prints both.
std::vector<std::string> Lines(const CTerminalHistory& history) {
    return {history.begin(), history.end()};
}

// "\n" ends the line, "\b" takes back a character, anything else is appended.
void Apply(CTerminalHistory& history, const std::string& step) {
    if (step == "\n")
        history.NewLine();
    else if (step == "\b")
        history.TakeBackCharacter();
    else
        history.Append(step);
}

// A script of steps: "\n" and "\b" stand alone, "|" parts two pieces appended one after the other.
void RunScript(CTerminalHistory& history, const std::string& script) {
    std::string piece;
    // The "|" added at the end flushes the last piece, so "abc|defgh" becomes Append("abc") and
    // then Append("defgh").
    for (const char c : script + "|") {
        if (c != '\n' && c != '\b' && c != '|') {
            piece += c;
            continue;
        }
        // The pending text must go in before the control step that ends it. The exchange also
        // empties it for the next piece, and a script such as "\n\n\n" makes no empty appends.
        if (!piece.empty())
            Apply(history, std::exchange(piece, {}));
        if (c != '|')
            Apply(history, std::string(1, c));
    }
}

// One row of the table: the bounds, the script run under them, and the lines and extent expected
// at the end.
struct CBoundsCase {
    const char* name;
    size_t maxLines, maxBytes;
    const char* script;
    std::vector<std::string> lines;
    Extent extent; // lines, longest, last length, dropped lines, dropped bytes
};

// Dropped bytes count text only, not line ends: "\n\n\n" under two lines makes four empty lines
// and drops two of them, with 0 bytes. Whole lines and cut beginnings add to the same count: "xy"
// and then ten digits under 4 bytes drop 2 + 6 = 8 bytes, but one line. In TheLongestGoesFirst the
// twelfth byte pushes out "aaaaa", so the longest must fall from 5 to 4.
const CBoundsCase kBoundsCases[] = {
    {"NothingGoesWithinTheBounds", 3, 10, "ab\ncde", {"ab", "cde"}, {2, 3, 3, 0, 0}},
    {"ALineTooManyDropsTheOldest", 3, 100, "a\nbbb\nc\nd", {"bbb", "c", "d"}, {3, 3, 1, 1, 1}},
    {"BytesBeyondTheLimitDropWholeLines", 10, 6, "abc\nde\nfg", {"de", "fg"}, {2, 2, 2, 1, 3}},
    {"EmptyLinesCountAsLines", 2, 100, "\n\n\n", {"", ""}, {2, 0, 0, 2, 0}},
    {"AnOverlongLineLosesItsBeginning", 10, 5, "abc|defgh", {"defgh"}, {1, 5, 5, 0, 3}},
    {"AnOverlongLastLineGoesLast", 10, 5, "ab\ncdefghij", {"fghij"}, {1, 5, 5, 1, 5}},
    {"APieceLongerThanAllKeepsItsEnd", 10, 4, "xy\n0123456789", {"6789"}, {1, 4, 4, 1, 8}},
    {"TheLongestGoesFirst", 10, 11, "aaaaa\nbb\ncccc\nd", {"bb", "cccc", "d"}, {3, 4, 1, 1, 5}},
    {"TakingBackStopsAtTheLineStart", 10, 10, "ab\nc\b\bd", {"ab", "d"}, {2, 2, 1, 0, 0}},
    {"ACutLineCanBeTakenBack", 10, 3, "abcd\b", {"bc"}, {1, 2, 2, 0, 1}},
};

class HistoryBounds : public ::testing::TestWithParam<CBoundsCase> {};

TEST_P(HistoryBounds, KeepTheLatestText) {
    const CBoundsCase& c = GetParam();
    CTerminalHistory history(c.maxLines, c.maxBytes);
    RunScript(history, c.script);
    EXPECT_EQ(Lines(history), c.lines);
    // Compared field by field, so that a failure tells which number is wrong.
    const Extent extent = history.GetExtent();
    EXPECT_EQ(extent.lines, c.extent.lines);
    EXPECT_EQ(extent.longest, c.extent.longest);
    EXPECT_EQ(extent.lastLength, c.extent.lastLength);
    EXPECT_EQ(extent.droppedLines, c.extent.droppedLines);
    EXPECT_EQ(extent.droppedBytes, c.extent.droppedBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rules on a plain list of lines, the obvious way, to compare with at every step.
class CModel {
public:
    CModel(size_t maxLines, size_t maxBytes) : maxLines(maxLines), maxBytes(maxBytes) {}
    void Apply(const std::string& step) {
        if (step == "\n")
            lines.emplace_back();
        else if (step == "\b") {
            // Taking back in an empty line does nothing; it never joins the line to the one
            // before.
            if (!lines.back().empty())
                lines.back().pop_back();
        } else
            lines.back() += step;
        // Whole old lines go before any line is cut. The byte limit leaves the last line standing,
        // and with maxLines at least 1 so does the line limit, which keeps back() valid below.
        while (lines.size() > maxLines || (Bytes() > maxBytes && lines.size() > 1))
            lines.erase(lines.begin());
        // Still too many bytes means that one line is left, so Bytes() is its length: 15
        // characters under a limit of 7 lose the first 8.
        if (Bytes() > maxBytes)
            lines.back().erase(0, Bytes() - maxBytes);
    }
    size_t Bytes() const {
        size_t bytes = 0;
        for (const std::string& line : lines)
            bytes += line.size();
        return bytes;
    }
    size_t Longest() const {
        size_t longest = 0;
        for (const std::string& line : lines)
            longest = std::max(longest, line.size());
        return longest;
    }
    // Starts with one empty line, as back() needs a line from the first step on.
    std::vector<std::string> lines{""};

private:
    size_t maxLines, maxBytes;
};

TEST(History, AgreesWithAPlainListOfLinesAtEveryStep) {
    // A fixed seed repeats the same steps on each run. The generator is shared by the three
    // bounds, so each pair continues the sequence instead of replaying it.
    std::mt19937 random(2024);
    using Bounds = std::pair<size_t, size_t>; // lines, bytes
    for (const auto& [maxLines, maxBytes] : {Bounds{5, 40}, Bounds{50, 12}, Bounds{1, 7}}) {
        CTerminalHistory history{maxLines, maxBytes};
        CModel model{maxLines, maxBytes};
        for (int i = 0; i < 20000; ++i) {
            // Of ten kinds, three end the line, one takes back a character and six append 1 to 15
            // copies of a letter. The letter changes with each step, so a cut in the wrong place
            // shows in the text.
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            const std::string step =
                kind < 3   ? "\n"
                : kind < 4 ? "\b"
                           : std::string(std::uniform_int_distribution<size_t>(1, 15)(random),
                                         char('a' + i % 26));
            Apply(history, step);
            model.Apply(step);
            // Stops at the first difference, since the steps after it would only repeat the same
            // error.
            ASSERT_EQ(Lines(history), model.lines) << "step " << i;
            ASSERT_EQ(history.GetBytes(), model.Bytes()) << "step " << i;
            ASSERT_EQ(history.GetExtent().longest, model.Longest()) << "step " << i;
            ASSERT_EQ(history.GetExtent().lastLength, model.lines.back().size()) << "step " << i;
        }
    }
}

// A separator mark stays with its line as older lines go, and goes with it.
TEST(History, SeparatorsMoveWithTheirLines) {
    CTerminalHistory history(3, 1000);
    history.Append("a");
    history.MarkSeparator();
    history.NewLine();
    history.Append("b");
    history.NewLine();
    history.MarkSeparator(); // the empty last line
    EXPECT_TRUE(history.IsSeparator(0));
    EXPECT_FALSE(history.IsSeparator(1));
    EXPECT_TRUE(history.IsSeparator(2));
    history.Append("c");
    history.NewLine(); // "a" goes
    EXPECT_EQ(Lines(history), (std::vector<std::string>{"b", "c", ""}));
    EXPECT_FALSE(history.IsSeparator(0));
    EXPECT_TRUE(history.IsSeparator(1));
    EXPECT_FALSE(history.IsSeparator(2));
}

TEST(History, PiecesAreCutToTheLine) {
    CTerminalHistory history;
    history.Append("abcdef");
    EXPECT_EQ(history.Piece(0, 2, 3), "cde");
    // A count past the end is cut to the two characters left, and a start past the end gives an
    // empty piece.
    EXPECT_EQ(history.Piece(0, 4, 100), "ef");
    EXPECT_EQ(history.Piece(0, 100, 5), "");
}

// The document keeps the stated bounds for a program's output and for typed text alike.
TEST(TerminalHistory, TheDocumentStaysWithinItsBounds) {
    CTerminalDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string chunk(1000, 'x');
    // Goes 4 MiB past the limit without a line end, so the excess must come off the beginning of a
    // single line.
    for (size_t written = 0; written < CTerminalHistory::kMaxBytes + (4u << 20);
         written += chunk.size())
        doc.AppendOutput(chunk);
    doc.AppendOutput("end");
    Extent extent = doc.GetExtent();
    EXPECT_EQ(extent.lines, 1u); // the greeting went with the beginning of the line
    EXPECT_EQ(extent.lastLength, CTerminalHistory::kMaxBytes);
    EXPECT_EQ(doc.ReadLines([](const CTerminalHistory& lines) {
        return lines.Piece(0, CTerminalHistory::kMaxBytes - 4, 4);
    }),
              "xend");

    // Enough new lines to push out the huge one as well, so the longest length has to come down to
    // 0.
    for (size_t i = 0; i < CTerminalHistory::kMaxLines + 10; ++i)
        doc.NewOutputLine();
    extent = doc.GetExtent();
    EXPECT_EQ(extent.lines, CTerminalHistory::kMaxLines);
    EXPECT_EQ(extent.longest, 0u);

    doc.OnClearTerminal();
    // Clearing leaves one empty line and sets the dropped counts back to zero too.
    EXPECT_EQ(doc.GetExtent(), Extent({1, 0, 0, 0, 0}));
    EXPECT_EQ(doc.ReadLines([](const CTerminalHistory& lines) { return lines.GetBytes(); }), 0u);
}

} // namespace
