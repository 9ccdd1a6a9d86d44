// The workbook: per task the last program and the best check, kept across restarts in a private
// folder of the user's data, never through a link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "document/CProblemPackage.h"
#include "document/CWorkbook.h"
#include "support/PackageFiles.h"
#include "text/Cp1251.h"

namespace {

using namespace packages;

mode_t ModeOf(const fs::path& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Workbook, KeepsTheLastProgramAndTheBestCheck) {
    CScratchFolder folder;
    const std::string path = (folder.path / "data/kavro/workbook").string();
    {
        CWorkbook workbook(path);
        ASSERT_TRUE(workbook.IsOpen()) << workbook.GetError();
        EXPECT_EQ(workbook.StateOf("course:Старт/sum"), TaskState::NotStarted);
        EXPECT_FALSE(workbook.KeepProgram("course:Старт/sum", "первая"));
        EXPECT_EQ(workbook.StateOf("course:Старт/sum"), TaskState::Started);
        EXPECT_FALSE(workbook.RecordCheck("course:Старт/sum", "вторая", 3, 5));
        EXPECT_FALSE(workbook.RecordCheck("course:Старт/sum", "третья", 1, 5)); // worse
        const auto record = workbook.Find("course:Старт/sum");
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->program, "третья");
        EXPECT_EQ(record->bestPassed, 3);
        EXPECT_EQ(record->State(), TaskState::Started);
        EXPECT_FALSE(workbook.RecordCheck("course:Старт/sum", "четвёртая", 5, 5));
        EXPECT_FALSE(workbook.RecordCheck("course:Старт/sum", "пятая", 4, 5));
    }
    // Another start finds it all again: solved stays solved.
    const CWorkbook again(path);
    const auto record = again.Find("course:Старт/sum");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->program, "пятая");
    EXPECT_EQ(record->bestPassed, 5);
    EXPECT_EQ(record->State(), TaskState::Solved);
    EXPECT_EQ(cp1251::ToUtf8(TaskStateTitle(record->State())), "решена");
    EXPECT_EQ(again.StateOf("course:Старт/other"), TaskState::NotStarted);
}

TEST(Workbook, ItsFilesArePrivate) {
    CScratchFolder folder;
    const fs::path path = folder.path / "workbook";
    ASSERT_TRUE(fs::create_directory(path));
    fs::permissions(path, fs::perms::all); // made by someone careless: narrowed on opening
    CWorkbook workbook(path.string());
    ASSERT_TRUE(workbook.IsOpen());
    EXPECT_FALSE(workbook.KeepProgram("key", "text"));
    EXPECT_EQ(ModeOf(path), 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(path)) {
        EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
        EXPECT_TRUE(entry.path().string().ends_with(".task"));
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(Workbook, NoLinkIsFollowed) {
    CScratchFolder folder;
    // A link in the workbook's place: refused, the folder it names untouched.
    fs::create_directory(folder.path / "elsewhere");
    ASSERT_EQ(symlink("elsewhere", (folder.path / "workbook").c_str()), 0);
    const CWorkbook refused((folder.path / "workbook").string());
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_FALSE(refused.GetError().empty());

    // A link in a record's place is replaced, never written through.
    CWorkbook workbook((folder.path / "own").string());
    EXPECT_FALSE(workbook.KeepProgram("key", "first"));
    const fs::path record = fs::directory_iterator(folder.path / "own")->path();
    fs::remove(record);
    WriteFiles(folder.path, {{"victim", "keep"}});
    ASSERT_EQ(symlink((folder.path / "victim").c_str(), record.c_str()), 0);
    EXPECT_FALSE(workbook.Find("key").has_value()); // not read through the link either
    EXPECT_FALSE(workbook.KeepProgram("key", "second"));
    EXPECT_EQ(FileText(folder.path / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(record));
    EXPECT_EQ(workbook.Find("key")->program, "second");
}

TEST(Workbook, ARecordIsTakenOnlyForItsOwnKey) {
    CScratchFolder folder;
    CWorkbook workbook(folder.path.string());
    EXPECT_FALSE(workbook.KeepProgram("a", "of a"));
    EXPECT_FALSE(workbook.KeepProgram("b", "of b"));
    std::vector<fs::path> records;
    for (const auto& entry : fs::directory_iterator(folder.path))
        records.push_back(entry.path());
    ASSERT_EQ(records.size(), 2u);
    fs::rename(records[0], records[1]); // as if two keys had the same name
    // Neither key takes the other's record.
    EXPECT_FALSE(workbook.Find("a").has_value() && workbook.Find("b").has_value());
    for (const char* key : {"a", "b"}) {
        if (const auto record = workbook.Find(key)) {
            EXPECT_EQ(record->program, std::string("of ") + key);
        }
    }
}

TEST(Workbook, KeysFollowTheTaskNotTheFolder) {
    CProblemPackage package;
    package.location = "/nonexistent/sum";
    EXPECT_EQ(CWorkbook::TaskKey(package, "Старт", "sum"), "course:Старт/sum");
    EXPECT_EQ(CWorkbook::TaskKey(package), "path:/nonexistent/sum");
    package.uuid = "0c7d";
    EXPECT_EQ(CWorkbook::TaskKey(package, "Старт", "sum"), "uuid:0c7d");
}

TEST(Workbook, LivesInTheUsersDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(CWorkbook::DefaultFolder(), "/srv/data/kavro/workbook");
    setenv("XDG_DATA_HOME", "relative",
           1); // not absolute: ignored, as the XDG base directory rules say
    EXPECT_TRUE(CWorkbook::DefaultFolder().ends_with("/.local/share/kavro/workbook"));
    if (saved != nullptr)
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
