// Saving over the files users have: with their own modes and owners, behind symbolic links, in
// shared folders where someone plants links, in folders that take no new file, read-only, on a
// disk that refuses the bytes, and saves killed halfway. Nothing is lost, nothing else is written.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

#include "document/FileSave.h"
#include "faults/FileFaultsSupport.h"
#include "text/Cp1251.h"

namespace {

using namespace faults;

mode_t ModeOf(const fs::path& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

// What lies in the folder besides the named files.
std::vector<std::string> Others(const fs::path& folder, std::initializer_list<std::string> known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

// A saved document: the outcome of saving `text` over `path` through the document.
bool SaveText(const fs::path& path, const std::string& text, std::string* error = nullptr) {
    CTextDocument doc;
    doc.text = text;
    doc.SetModifiedFlag(true);
    const bool saved = doc.OnSaveDocument(path.string());
    if (error != nullptr)
        *error = doc.GetLastFileError();
    return saved && !doc.IsModified();
}

class FileSaves : public ::testing::TestWithParam<mode_t> {};

TEST_P(FileSaves, KeepTheModeAndTheOwner) {
    CScratch scratch;
    const fs::path file = scratch.path / "program.kvr";
    WriteFile(file, "old text");
    // Root may give the file back to its owner: another user's file stays theirs.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), GetParam()), 0); // after the owner, which clears set-user
    ASSERT_TRUE(SaveText(file, "new text"));
    EXPECT_EQ(FileBytes(file), "new text");
    EXPECT_EQ(ModeOf(file), GetParam());
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, root ? 65534u : geteuid());
    EXPECT_EQ(Others(scratch.path, {"program.kvr"}), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, FileSaves, ::testing::Values(0600, 0640, 0755, 04755));

TEST(FileSave, ANewFileGetsTheUsualMode) {
    CScratch scratch;
    const mode_t mask = umask(022);
    ASSERT_TRUE(SaveText(scratch.path / "new.kvr", "text"));
    umask(mask);
    EXPECT_EQ(ModeOf(scratch.path / "new.kvr"), 0644u);
}

TEST(FileSave, ALinkStaysALinkAndItsFinalTargetChanges) {
    CScratch scratch;
    fs::create_directories(scratch.path / "real");
    const fs::path target = scratch.path / "real" / "program.kvr";
    WriteFile(target, "old text");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // A chain: an absolute link to a relative one, which points into the folder beside it.
    fs::create_symlink("real/program.kvr", scratch.path / "near.kvr");
    fs::create_symlink(scratch.path / "near.kvr", scratch.path / "far.kvr");
    for (const char* link : {"far.kvr", "near.kvr"}) {
        const std::string text = std::string("saved through ") + link;
        ASSERT_TRUE(SaveText(scratch.path / link, text)) << link;
        EXPECT_EQ(FileBytes(target), text);
        EXPECT_EQ(ModeOf(target), 0640u);
    }
    EXPECT_TRUE(fs::is_symlink(scratch.path / "far.kvr"));
    EXPECT_EQ(fs::read_symlink(scratch.path / "near.kvr"), "real/program.kvr");
    EXPECT_EQ(Others(scratch.path / "real", {"program.kvr"}), std::vector<std::string>());
}

TEST(FileSave, ADanglingLinkSavesWhereItPoints) {
    CScratch scratch;
    fs::create_symlink("missing.kvr", scratch.path / "link.kvr");
    ASSERT_TRUE(SaveText(scratch.path / "link.kvr", "text"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "link.kvr"));
    EXPECT_EQ(FileBytes(scratch.path / "missing.kvr"), "text");
}

TEST(FileSave, ALinkLoopIsRefused) {
    CScratch scratch;
    fs::create_symlink("b.kvr", scratch.path / "a.kvr");
    fs::create_symlink("a.kvr", scratch.path / "b.kvr");
    std::string error;
    EXPECT_FALSE(SaveText(scratch.path / "a.kvr", "text", &error));
    EXPECT_EQ(error, "Слишком много символических ссылок."_cp);
    EXPECT_EQ(Others(scratch.path, {"a.kvr", "b.kvr"}), std::vector<std::string>());
}

// In a folder that others may write, someone plants links to a file of the user's under the
// names a save might write to. No save writes through them.
TEST(FileSave, PlantedLinksAreNeverFollowed) {
    CScratch scratch;
    const fs::path victim = scratch.path / "victim";
    WriteFile(victim, "secret");
    const fs::path file = scratch.path / "program.kvr";
    WriteFile(file, "old text");
    const std::vector<std::string> guesses = {"program.kvr.kavro-save", ".program.kvr.kavro-save",
                                              "program.kvr.tmp",        "program.kvr~",
                                              ".program.kvr.swp",       "#program.kvr#"};
    for (const std::string& name : guesses)
        fs::create_symlink(victim, scratch.path / name);
    ASSERT_TRUE(SaveText(file, "new text"));
    EXPECT_EQ(FileBytes(file), "new text");

    // Even a link under the very name the save picks is passed over for the next name...
    size_t calls = 0;
    const TemporaryNames plantedFirst = [&](const std::string& base) {
        return calls++ < guesses.size() ? guesses[calls - 1] : RandomTemporaryName(base);
    };
    EXPECT_EQ(SaveFileBytes(file.string(), "newer text", plantedFirst).way, SaveWay::Replaced);
    EXPECT_EQ(FileBytes(file), "newer text");
    // ...and where every name it tries is taken, it gives up rather than write through one.
    const CSaveOutcome refused =
        SaveFileBytes(file.string(), "lost", [&](const std::string&) { return guesses[0]; });
    EXPECT_EQ(refused.way, SaveWay::None);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(FileBytes(file), "newer text");

    EXPECT_EQ(FileBytes(victim), "secret");
    for (const std::string& name : guesses)
        EXPECT_TRUE(fs::is_symlink(scratch.path / name)) << name;
}

constexpr uid_t kRoot = 0, kNobody = 65534, kStranger = 12345;

std::string UntrustedLinkMessage(const fs::path& link) {
    return "Символическая ссылка "_cp + link.string() +
           " или папка на пути к ней принадлежит другому пользователю: сохранять через неё "
           "небезопасно."_cp;
}

// In a folder open to everyone without the sticky bit, another user replaced the user's file by
// a link to the user's ~/.bashrc: the save is refused, naming the link, and .bashrc is as it was.
TEST(FileSave, ALinkAnotherUserPlantedIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "another user plants the link only when the tests run as root";
    CScratch scratch;
    const fs::path home = scratch.path / "home";
    fs::create_directories(home);
    WriteFile(home / ".bashrc", "the user's shell\n");
    ASSERT_EQ(chmod((home / ".bashrc").c_str(), 0644), 0);
    const CTreeState before = TreeState(home);
    const fs::path file = scratch.path / "program.kvr";
    WriteFile(file, "old text");
    ASSERT_EQ(RunAsOrdinaryUser([&] {
                  return unlink(file.c_str()) == 0 &&
                                 symlink((home / ".bashrc").c_str(), file.c_str()) == 0
                             ? 0
                             : 1;
              }),
              0);
    std::string error;
    EXPECT_FALSE(SaveText(file, "new text", &error));
    EXPECT_EQ(error, UntrustedLinkMessage(file));
    EXPECT_EQ(TreeState(home), before);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Others(scratch.path, {"home", "program.kvr"}), std::vector<std::string>());
}

// A link is followed when it and every folder on the way to it belong to the user or to root,
// as the kernel reasons about links in shared folders; else the save names it and writes nothing.
TEST(FileSave, ALinkIsFollowedOnlyWhenItsWayIsTheUsersOrRoots) {
    if (geteuid() != 0)
        GTEST_SKIP() << "links and folders of other users take root to make";
    struct CCase {
        uid_t saver, link, folder, deeper; // deeper: the owner of a folder between, or none
        bool saved;
    };
    constexpr uid_t kNone = uid_t(-1);
    const CCase cases[] = {
        {kRoot, kRoot, kRoot, kNone, true},
        {kRoot, kNobody, kRoot, kNone, false},
        {kRoot, kRoot, kNobody, kNone, false},
        {kRoot, kRoot, kNobody, kRoot, false}, // a trusted folder inside an untrusted one
        {kNobody, kNobody, kNobody, kNone, true},
        {kNobody, kRoot, kRoot, kNone, true},
        {kNobody, kRoot, kNobody, kRoot, true},
        {kNobody, kStranger, kNobody, kNone, false},
        {kNobody, kNobody, kStranger, kNone, false},
        {kNobody, kNobody, kRoot, kStranger, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "saver " << c.saver << ", link " << c.link << ", folder "
                                        << c.folder << ", deeper " << c.deeper);
        CScratch scratch;
        const fs::path real = scratch.path / "real";
        fs::create_directories(real);
        ASSERT_EQ(chmod(real.c_str(), 0777), 0);
        const fs::path target = real / "program.kvr";
        WriteFile(target, "old text");
        ASSERT_EQ(chown(target.c_str(), c.saver, c.saver), 0);
        fs::path folder = scratch.path / "links";
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), c.folder, c.folder), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        if (c.deeper != kNone) {
            folder /= "deeper";
            fs::create_directories(folder);
            ASSERT_EQ(chown(folder.c_str(), c.deeper, c.deeper), 0);
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        }
        const fs::path link = folder / "program.kvr";
        fs::create_symlink(target, link);
        ASSERT_EQ(lchown(link.c_str(), c.link, c.link), 0);
        const auto save = [&] {
            std::string error;
            if (SaveText(link, "new text", &error))
                return 1;
            return error == UntrustedLinkMessage(link) ? 0 : 2;
        };
        const int status = c.saver == kRoot ? save() : RunAsOrdinaryUser(save);
        EXPECT_EQ(status, c.saved ? 1 : 0) << "1: saved, 0: refused naming the link, 2: another "
                                              "refusal, 100: no ordinary user";
        EXPECT_EQ(FileBytes(target), c.saved ? "new text" : "old text");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// Along a chain, each link is judged where it lies: the refusal names the first untrusted one.
TEST(FileSave, AChainIsRefusedAtItsFirstUntrustedLink) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user's takes root to make";
    CScratch scratch;
    const fs::path target = scratch.path / "program.kvr";
    WriteFile(target, "old text");
    fs::create_symlink(target, scratch.path / "second.kvr");
    ASSERT_EQ(lchown((scratch.path / "second.kvr").c_str(), kNobody, kNobody), 0);
    fs::create_symlink("second.kvr", scratch.path / "first.kvr");
    std::string error;
    EXPECT_FALSE(SaveText(scratch.path / "first.kvr", "new text", &error));
    EXPECT_EQ(error, UntrustedLinkMessage(scratch.path / "second.kvr"));
    EXPECT_EQ(FileBytes(target), "old text");
}

// A folder that takes no new file, with a file in it that may be written (made by someone else,
// say): the file is written in place, cut to the new length, and nothing else appears.
TEST(FileSave, AReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
    CScratch scratch;
    const fs::path folder = scratch.path / "read-only";
    fs::create_directories(folder);
    const fs::path file = folder / "program.kvr";
    WriteFile(file, "a longer old text");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int status = RunAsOrdinaryUser([&] {
        const CSaveOutcome outcome = SaveFileBytes(file.string(), "new text");
        return outcome.way == SaveWay::InPlace ? 0 : outcome.way == SaveWay::Replaced ? 1 : 2;
    });
    EXPECT_EQ(status, 0) << "1: replaced in a read-only folder, 2: not saved, 100: could not "
                            "become an ordinary user";
    EXPECT_EQ(FileBytes(file), "new text");
    EXPECT_EQ(ModeOf(file), 0666u);
    EXPECT_EQ(Others(folder, {"program.kvr"}), std::vector<std::string>());
}

TEST(FileSave, ANewFileInAReadOnlyFolderIsRefused) {
    CScratch scratch;
    const fs::path folder = scratch.path / "read-only";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int status = RunAsOrdinaryUser([&] {
        CTextDocument doc;
        doc.text = "new text";
        doc.SetModifiedFlag(true);
        if (doc.OnSaveDocument((folder / "program.kvr").string()))
            return 1;
        return doc.GetLastFileError() == "Нет прав доступа к файлу или к папке."_cp &&
                       doc.IsModified()
                   ? 0
                   : 2;
    });
    EXPECT_EQ(status, 0) << "1: saved anyway, 2: another message or not modified, 100: could not "
                            "become an ordinary user";
    EXPECT_EQ(Others(folder, {}), std::vector<std::string>());
}

// A file without write permission, for everyone (root too) or for this user, is refused whole.
TEST(FileSave, AReadOnlyFileIsRefusedAndKeepsItsBytes) {
    struct CCase {
        mode_t mode;
        bool asOrdinaryUser;
    };
    for (const CCase& c : {CCase{0444, false}, CCase{0444, true}, CCase{0644, true}}) {
        if (c.mode == 0644 && geteuid() != 0)
            continue; // a file of root's that the ordinary user may not write: only as root
        CScratch scratch;
        const fs::path file = scratch.path / "program.kvr";
        WriteFile(file, "old text");
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const auto save = [&] {
            std::string error;
            if (SaveText(file, "new text", &error))
                return 1;
            return error == "Файл доступен только для чтения."_cp ? 0 : 2;
        };
        // As the ordinary user, the file is root's or has no write bit.
        const int status = c.asOrdinaryUser ? RunAsOrdinaryUser(save) : save();
        EXPECT_EQ(status, 0) << std::oct << c.mode << " " << c.asOrdinaryUser
                             << ": 1 saved, 2 another message, 100 no ordinary user";
        EXPECT_EQ(FileBytes(file), "old text");
        EXPECT_EQ(Others(scratch.path, {"program.kvr"}), std::vector<std::string>());
    }
}

// A disk that refuses the bytes halfway (here a limit on the file size): the old file stays
// whole, the document keeps its changes, and the half-written file goes.
TEST(FileSave, AFailedWriteLeavesTheOldFileWhole) {
    CScratch scratch;
    const fs::path file = scratch.path / "program.kvr";
    WriteFile(file, "old text");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CTextDocument doc;
        doc.text = std::string(1 << 20, 'x');
        doc.SetModifiedFlag(true);
        if (doc.OnSaveDocument(file.string()))
            _exit(1);
        _exit(doc.GetLastFileError() == "Файл слишком велик."_cp && doc.IsModified() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: another message or not modified";
    EXPECT_EQ(FileBytes(file), "old text");
    EXPECT_EQ(Others(scratch.path, {"program.kvr"}), std::vector<std::string>());
}

// Saves killed at random moments: the file is always the old text or the new one, whole, and the
// temporaries a killed save leaves are no obstacle to the next.
TEST(FileSave, AKilledSaveLeavesTheOldOrTheNewFile) {
    CScratch scratch;
    const fs::path file = scratch.path / "program.kvr";
    const std::string first(4 << 20, 'a'), second(3 << 20, 'b');
    WriteFile(file, first);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 30000);
    int trials = 0;
    for (; trials < 50; ++trials) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (int i = 0;; ++i)
                SaveFileBytes(file.string(), i % 2 == 0 ? second : first);
        usleep(useconds_t(pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string bytes = FileBytes(file);
        ASSERT_TRUE(bytes == first || bytes == second)
            << "trial " << trials << ": " << bytes.size() << " bytes";
        EXPECT_EQ(ModeOf(file), 0640u);
    }
    ASSERT_TRUE(SaveText(file, "last"));
    EXPECT_EQ(FileBytes(file), "last");
    // Only the file and the temporaries of killed saves, under names of their own.
    for (const std::string& name : Others(scratch.path, {"program.kvr"}))
        EXPECT_TRUE(name.starts_with(".program.kvr.kavro-")) << name;
}

} // namespace
