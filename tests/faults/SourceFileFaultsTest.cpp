// The source files users meet: very large, with NUL bytes, with bytes that are no letter or
// no character at all in Windows-1251, empty, unreadable; and a save that cannot be written.
// Each gives a clear message and loses nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler/CompileText.h"
#include "compiler/GrammarMessages.h"
#include "document/CArchive.h"
#include "document/CDocument.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace fs = std::filesystem;

namespace {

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

// A folder of the test's own, removed afterwards.
class CScratch {
public:
    CScratch() : path(fs::temp_directory_path() / ("kavro-faults-" + std::to_string(getpid()))) {
        fs::create_directories(path);
    }
    ~CScratch() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A document whose whole content is its text, as a program document saves its editor's lines.
class CTextDocument : public CDocument {
public:
    std::string text;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring())
            archive.WriteString(text);
        else
            text.assign(std::istreambuf_iterator<char>(archive.Input()), {});
    }
};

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

TEST(SourceFiles, SavingIntoAFolderThatCannotBeWrittenLeavesTheOldFile) {
    CScratch scratch;
    const fs::path folder = scratch.path / "read-only";
    fs::create_directories(folder);
    const fs::path file = folder / "program.kvr";
    std::ofstream(file, std::ios::binary) << "old text";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write | fs::perms::group_read |
                              fs::perms::group_write);
    fs::permissions(scratch.path, fs::perms::all);

    // The save runs in a child that, when this test runs as root (whom permissions do not stop),
    // becomes an ordinary user first.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        CTextDocument doc;
        doc.text = "new text";
        doc.SetModifiedFlag(true);
        const bool saved = doc.OnSaveDocument(file.string());
        _exit(saved ? 1 : (doc.GetLastFileError().empty() || !doc.IsModified() ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: no message or not modified, "
                                         "3: could not become an ordinary user";
    EXPECT_EQ(FileBytes(file), "old text");
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "program.kvr"); // no half-written file beside it
}

TEST(SourceFiles, AFailedSaveOverAFileLeavesItWhole) {
    // Where the new text cannot be written beside the file (here something already occupies its
    // place), the old file stays as it was and the document keeps its changes.
    CScratch scratch;
    const fs::path file = scratch.path / "program.kvr";
    std::ofstream(file, std::ios::binary) << "old text";
    fs::create_directories(scratch.path / "program.kvr.kavro-save");
    CTextDocument doc;
    doc.text = "new text";
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(file.string()));
    EXPECT_FALSE(doc.GetLastFileError().empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(FileBytes(file), "old text");
}

} // namespace
