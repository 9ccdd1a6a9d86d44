// Reading source files for kavro-run: Windows-1251 as it is, UTF-8 with Cyrillic converted.
#include <gtest/gtest.h>

#include "cli/SourceFile.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

const std::string kCases = KAVRO_CLI_CASES;

TEST(SourceFile, Windows1251AndUtf8FilesGiveTheSameText) {
    CLineBuffer cp, utf8;
    std::string error;
    ASSERT_TRUE(ReadSourceFile(kCases + "/sum.kvr", cp, error)) << error;
    ASSERT_TRUE(ReadSourceFile(kCases + "/utf8.kvr", utf8, error)) << error;
    EXPECT_EQ(cp.GetText(), utf8.GetText());
    EXPECT_EQ(cp.GetLineCount(), 5);
    EXPECT_EQ(cp.GetLine(0), "программа"_cp);
}

TEST(SourceFile, AMissingFileIsAnErrorAndLeavesTheBuffer) {
    CLineBuffer buffer;
    buffer.AddLine("kept");
    std::string error;
    EXPECT_FALSE(ReadSourceFile(kCases + "/missing.kvr", buffer, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(buffer.GetLineCount(), 2);
    EXPECT_FALSE(ReadSourceFile(kCases, buffer, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
