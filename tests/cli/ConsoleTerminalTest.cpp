// kavro-run's terminal reading standard input: one line per input function, every byte looked at
// once however long the line, and no line past the limit.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "cli/CConsoleTerminal.h"
#include "vm/ERunTime.h"
#include "vm/RunTimeMessages.h"

namespace {

const std::string kLongest(kInputLineLimit, 'x');

struct CInputCase {
    const char* what;
    std::string input;
    std::vector<std::string> lines; // what the input functions get, in order
    const char* end;                // the error of the input function after them
    bool rawBytes = false;
};

std::vector<CInputCase> Cases() {
    std::string manyLines;
    std::vector<std::string> many;
    for (int i = 0; i < 100000; ++i) { // lines on both sides of every read's end
        manyLines += std::to_string(i) + (i % 3 ? "\n" : "\r\n");
        many.push_back(std::to_string(i));
    }
    return {
        {"line ends of every kind", "a\nb\r\n\nc", {"a", "b", "", "c"}, msg::kInputExhausted},
        {"nothing", "", {}, msg::kInputExhausted},
        {"many lines", manyLines, many, msg::kInputExhausted},
        {"the longest line", kLongest + "\n1\n", {kLongest, "1"}, msg::kInputExhausted},
        {"the longest line with CR LF", kLongest + "\r\n", {kLongest}, msg::kInputExhausted},
        {"the longest line at the end", "1\n" + kLongest, {"1", kLongest}, msg::kInputExhausted},
        {"a byte longer", "1\n" + kLongest + "x\n2\n", {"1"}, msg::kInputLineTooLong},
        {"a byte longer at the end", kLongest + "x", {}, msg::kInputLineTooLong},
        {"a line without end", kLongest + kLongest, {}, msg::kInputLineTooLong},
        {"bytes that are not UTF-8", "\xD0\x96\xFF\xE2\x82z\n", {"\xC6???z"}, msg::kInputExhausted},
        {"Windows-1251 as it comes", "\xC6\xFF\n", {"\xC6\xFF"}, msg::kInputExhausted, true},
    };
}

// Standard input with these bytes, a file in memory.
int InputOf(const std::string& bytes) {
    const int fd = memfd_create("input", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

TEST(ConsoleTerminal, ReadsLinesUpToTheLimit) {
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    for (const CInputCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const int fd = InputOf(c.input);
        CConsoleTerminal terminal(nowhere, fd, c.rawBytes);
        std::vector<std::string> lines;
        const char* end = nullptr;
        try {
            for (;;)
                lines.push_back(terminal.WaitForInputLine({}));
        } catch (const ERunTime& error) {
            end = error.message;
        }
        EXPECT_EQ(lines.size(), c.lines.size());
        EXPECT_TRUE(lines == c.lines);
        EXPECT_STREQ(end, c.end);
        close(fd);
    }
    std::fclose(nowhere);
}

} // namespace
