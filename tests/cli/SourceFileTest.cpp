// Reading source files for kavro-run: Windows-1251 as it is, UTF-8 converted; only a regular
// file, and only up to the limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/SourceFile.h"
#include "document/FileErrorText.h"
#include "faults/FileFaultsSupport.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

using namespace faults;

// Reads prepared files and files made on the spot with ReadSourceFile and looks at the result, the
// error text and the CLineBuffer. Successful reads must give the same text whatever the encoding,
// while a refused one must leave the lines already in the buffer. The refusals come from a table
// whose rows make their own input in a scratch folder. The folder of prepared files is given by a
// macro.
const std::string kCases = KAVRO_CLI_CASES;

TEST(SourceFile, Windows1251AndUtf8FilesGiveTheSameText) {
    CLineBuffer cp, utf8, marked;
    std::string error;
    ASSERT_TRUE(ReadSourceFile(kCases + "/sum.kvr", cp, error)) << error;
    ASSERT_TRUE(ReadSourceFile(kCases + "/utf8.kvr", utf8, error)) << error;
    ASSERT_TRUE(ReadSourceFile(kCases + "/utf8-bom.kvr", marked, error)) << error;
    EXPECT_EQ(cp.GetText(), utf8.GetText());
    EXPECT_EQ(cp.GetText(), marked.GetText());
    EXPECT_EQ(cp.GetLineCount(), 5);
    // The three texts are equal by now, so this one line also shows that the byte order mark did
    // not get into the text.
    EXPECT_EQ(cp.GetLine(0), "программа"_cp);
}

// The IDE refuses such a file at opening; the runner compiles nothing of it either.
TEST(SourceFile, ACharacterWindows1251LacksIsRefusedAndLeavesTheBuffer) {
    CLineBuffer buffer;
    buffer.AddLine("kept");
    std::string error;
    EXPECT_FALSE(ReadSourceFile(kCases + "/utf8-unmapped.kvr", buffer, error));
    EXPECT_EQ(cp1251::ToUtf8(error), "Строка 1, столбец 9: символа U+2192 нет в кодировке "
                                     "Windows-1251, в которой хранится текст программы.");
    // The count is 2 after a single AddLine because a new buffer already counts one line.
    EXPECT_EQ(buffer.GetLineCount(), 2);
}

// A file of `size` bytes that takes no room on the disk.
void MakeSparse(const fs::path& file, off_t size) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Growing an empty file this way leaves a hole that reads as zeros. A failed ASSERT leaves
    // just this helper, and the calling test goes on.
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// The maker is a plain function pointer, so the lambdas in the table cannot capture anything. The
// error is an errno value or one of the reader's own codes, and FileErrorText turns either into
// the expected message.
struct CRefusal {
    const char* what;
    // Makes the thing to read in the scratch folder and gives its path.
    std::string (*make)(const fs::path& scratch);
    std::size_t limit;
    int error;
};

const CRefusal kRefusals[] = {
    {"a missing file", [](const fs::path& s) { return (s / "missing.kvr").string(); },
     kSourceFileLimit, ENOENT},
    {"a folder", [](const fs::path& s) { return s.string(); }, kSourceFileLimit, EISDIR},
    {"a pipe without a writer",
     [](const fs::path& s) {
         // A plain blocking open of a pipe for reading waits until a writer comes, so a reader
         // that did not guard against this would hang here instead of failing.
         mkfifo((s / "fifo").c_str(), 0600);
         return (s / "fifo").string();
     },
     kSourceFileLimit, kNotRegularFile},
    {"an endless device", [](const fs::path&) { return std::string("/dev/zero"); },
     kSourceFileLimit, kNotRegularFile},
    {"a byte past a limit",
     [](const fs::path& s) {
         WriteFile(s / "long.kvr", std::string(101, 'x'));
         return (s / "long.kvr").string();
     },
     100, kFileTooLarge},
    {"a byte past the limit",
     [](const fs::path& s) {
         MakeSparse(s / "huge.kvr", off_t(kSourceFileLimit) + 1);
         return (s / "huge.kvr").string();
     },
     kSourceFileLimit, kFileTooLarge},
};

TEST(SourceFile, WhatIsNoProgramIsRefusedAndLeavesTheBuffer) {
    for (const CRefusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.what);
        // A new folder for each row keeps the files of one from being seen by another.
        CScratch scratch;
        const std::string path = refusal.make(scratch.path);
        CLineBuffer buffer;
        buffer.AddLine("kept");
        std::string error;
        EXPECT_FALSE(ReadSourceFile(path, buffer, error, refusal.limit));
        EXPECT_EQ(error, FileErrorText(refusal.error));
        EXPECT_EQ(buffer.GetLineCount(), 2);
    }
}

TEST(SourceFile, AFileOfTheLimitIsRead) {
    CScratch scratch;
    // 99 letters and the line end make exactly 100 bytes, the limit passed below; the table
    // refuses 101. The closing line end does not start a second line.
    WriteFile(scratch.path / "full.kvr", std::string(99, 'x') + "\n");
    CLineBuffer buffer;
    std::string error;
    ASSERT_TRUE(ReadSourceFile((scratch.path / "full.kvr").string(), buffer, error, 100)) << error;
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(buffer.GetLine(0), std::string(99, 'x'));
}

} // namespace
