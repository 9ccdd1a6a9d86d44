// The source files users meet: very large, with NUL bytes, with bytes that are no letter or
// no character at all in Windows-1251, empty, unreadable. Each gives a clear message and loses
// nothing. (Saves: FileSaveFaultsTest.cpp.)
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "compiler/CompileText.h"
#include "compiler/GrammarMessages.h"
#include "document/FileBytes.h"
#include "faults/FileFaultsSupport.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {

using namespace faults;

CLineBuffer Read(const std::string& bytes) {
    CLineBuffer buffer;
    std::istringstream in(bytes);
    buffer.ReadFrom(in);
    return buffer;
}

std::string Written(const CLineBuffer& buffer) {
    std::ostringstream out;
    buffer.WriteTo(out);
    return out.str();
}

TEST(SourceFiles, TenMegabytesReadWriteAndCompile) {
    // A program whose one comment is ten megabytes long compiles to its two commands.
    const std::string comment(10 << 20, 'x');
    const std::string program = "программа\r\n%"_cp + comment + "\r\nпечать(1)\r\nконец"_cp;
    CLineBuffer buffer = Read(program);
    EXPECT_EQ(buffer.GetLineCount(), 4);
    EXPECT_EQ(Written(buffer), program);
    const CCompileOutcome outcome = CompileText(buffer.GetText());
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.commands.size(), 5u); // LOAD, LOAD, CALL, STORE, END

    // Ten megabytes of statements is far more than 4096 commands: refused where it overflows.
    std::string statements = "программа\r\nф32 x;\r\n"_cp;
    while (statements.size() < (10u << 20))
        statements += "x := 1;\r\n";
    statements += "x := 1\r\nконец"_cp;
    const CCompileOutcome tooLong = CompileText(Read(statements).GetText());
    ASSERT_FALSE(tooLong.Succeeded());
    EXPECT_STREQ(tooLong.message, grammar::kProgramTooLong);
    EXPECT_EQ(tooLong.line, 2050);
}

TEST(SourceFiles, NulBytesAreKeptAndRefusedWhereTheyStand) {
    const std::string program = std::string("программа\r\nпеч"_cp) + '\0' + "ать(1)\r\nконец"_cp;
    CLineBuffer buffer = Read(program);
    ASSERT_EQ(buffer.GetLineCount(), 3);
    EXPECT_EQ(buffer.GetLine(1).size(), 10u);
    EXPECT_EQ(Written(buffer), program); // nothing lost on a save
    const CCompileOutcome outcome = CompileText(buffer.GetText());
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_STREQ(outcome.message, grammar::kSyntaxError);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_EQ(outcome.column, 4);
}

TEST(SourceFiles, BytesWithoutALetterOrACharacter) {
    std::string high;
    for (int b = 0x80; b <= 0xBF; ++b)
        high += static_cast<char>(b);
    // In a comment and in a representation they are just bytes; the file keeps them all.
    const std::string program =
        "программа\r\n% "_cp + high + "\r\nпечатьмс(стр8 \""_cp + high + "\")\r\nконец"_cp;
    CLineBuffer buffer = Read(program);
    EXPECT_EQ(Written(buffer), program);
    EXPECT_TRUE(CompileText(buffer.GetText()).Succeeded());
    // Shown to the user, 0x98 (no character in Windows-1251) becomes the replacement character.
    EXPECT_EQ(cp1251::ToUtf8("\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(cp1251::FromUtf8(cp1251::ToUtf8("\xA8\xB8\xB9")), "\xA8\xB8\xB9"); // Ё ё №
    // Outside them they are no letter: refused at their place.
    for (const char* text : {"\x98", "\xA8", "\xB8", "\x80"}) {
        const CCompileOutcome outcome = CompileText(
            Read("программа\r\nx"_cp + std::string(text) + " := 1\r\nконец"_cp).GetText());
        ASSERT_FALSE(outcome.Succeeded());
        EXPECT_STREQ(outcome.message, grammar::kSyntaxError);
        EXPECT_EQ(outcome.line, 2);
        EXPECT_EQ(outcome.column, 2);
    }
}

TEST(SourceFiles, AnEmptyFileIsOneEmptyLineAndSavesEmpty) {
    CLineBuffer buffer = Read("");
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(Written(buffer), "");
    const CCompileOutcome outcome = CompileText(buffer.GetText());
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_STREQ(outcome.message, grammar::kProgramOrBeginExpected);
}

TEST(SourceFiles, AFileThatCannotBeReadKeepsNothing) {
    CScratch scratch;
    CTextDocument doc;
    doc.text = "before";
    EXPECT_FALSE(doc.OnOpenDocument((scratch.path / "missing.kvr").string()));
    EXPECT_FALSE(doc.GetLastFileError().empty());
    EXPECT_FALSE(doc.OnOpenDocument(scratch.path.string())); // a folder
    EXPECT_FALSE(doc.GetLastFileError().empty());
}

// What no program file is, refused before a byte is read: a pipe without a writer, which would
// block the IDE before its window appears, a device without end, a file beyond the limit.
TEST(SourceFiles, TheIdeRefusesWhatIsNoProgramAndKeepsTheDocument) {
    CScratch scratch;
    const fs::path fifo = scratch.path / "fifo.kvr", huge = scratch.path / "huge.kvr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(huge, std::ios::binary).close();
    fs::resize_file(huge, kSourceFileLimit + 1); // sparse: takes no room on the disk
    const struct {
        fs::path path;
        const char* error;
    } refusals[] = {
        {fifo, "Это не обычный файл."_cp},
        {"/dev/zero", "Это не обычный файл."_cp},
        {huge, "Файл больше 64 МиБ: слишком велик для текста программы."_cp},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.path.string());
        CTextDocument doc;
        doc.text = "before";
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnOpenDocument(refusal.path.string()));
        EXPECT_EQ(doc.GetLastFileError(), refusal.error);
        EXPECT_EQ(doc.text, "before");
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(SourceFiles, TheIdeOpensAFileOfTheLimit) {
    CScratch scratch;
    const fs::path full = scratch.path / "full.kvr";
    std::ofstream(full, std::ios::binary).close();
    fs::resize_file(full, kSourceFileLimit);
    CTextDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(full.string())) << doc.GetLastFileError();
    EXPECT_EQ(doc.text.size(), kSourceFileLimit);
}

} // namespace
