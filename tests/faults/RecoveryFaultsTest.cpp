// The recovery folder attacked: by another user who could write into it (it was left open to
// everyone, or links to a shared folder), by links planted where the IDE writes, removes or
// looks for sessions, by replaced locks, huge files and careless umasks. The victim's files stay
// byte for byte and mode for mode as they were; another user plays the attacker ("nobody", when
// the tests run as root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/CRecoveryStore.h"
#include "faults/FileFaultsSupport.h"
#include "text/Cp1251.h"

namespace {

using namespace faults;

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

const CRecoveredText kText{"программа\r\nконец", "/home/u/prog.kvr", "prog.kvr", {}};
const CRecoveredText kOtherText{"x := 1", "", "Kavro2", {}};

// Someone's home: the files an attack would be after, in modes of their own, and a recovery
// file and a lock of the kind the IDE looks for.
fs::path MakeVictim(const fs::path& home) {
    fs::create_directories(home / "sub");
    const std::pair<const char*, mode_t> files[] = {
        {".bashrc", 0644}, {".profile", 0644},  {".gitconfig", 0600},      {".bash_history", 0600},
        {"lock", 0644},    {"notes.txt", 0640}, {"sub/program.kvr", 0600}, {"1.recovery", 0600},
    };
    for (const auto& [name, mode] : files) {
        WriteFile(home / name, std::string(name) == "1.recovery"
                                   ? RecoveryFileBytes(kText)
                                   : std::string("the bytes of ") + name + "\n");
        chmod((home / name).c_str(), mode);
    }
    chmod(home.c_str(), 0755);
    return home;
}

// The recovery folder as a careless user left it: open to everyone.
fs::path OpenFolder(const fs::path& folder) {
    fs::create_directories(folder);
    chmod(folder.c_str(), 0777);
    return folder;
}

// A session whose IDE is gone (nobody holds its lock), with these texts in it.
fs::path PlantDeadSession(const fs::path& folder, const std::string& name,
                          const std::vector<CRecoveredText>& texts) {
    const fs::path session = folder / name;
    fs::create_directories(session);
    chmod(session.c_str(), 0700);
    WriteFile(session / "lock", "12345\n");
    for (std::size_t i = 0; i < texts.size(); ++i)
        WriteFile(session / (std::to_string(i + 1) + ".recovery"), RecoveryFileBytes(texts[i]));
    return session;
}

// What another user does, as that user when the tests run as root.
template <typename Body>
void AsAttacker(Body body) {
    ASSERT_EQ(RunAsOrdinaryUser([&] {
                  body();
                  return 0;
              }),
              0);
}

// The texts taken over, as the store reads them.
std::vector<CRecoveredText> TextsOf(const CRecoveryStore& store,
                                    const std::vector<CRecoveryStore::CLeftText>& left) {
    std::vector<CRecoveredText> texts;
    for (const auto& taken : left)
        if (const std::optional<CRecoveredText> text = store.Read(taken.entry))
            texts.push_back(*text);
    return texts;
}

// `ln -s ~ RECOVERY/session-x`, and others like it, at start-up: taken for nothing, entered never.
TEST(RecoveryFaults, SessionEntriesThatAreLinksOrFilesAreNeverEntered) {
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    const fs::path folder = OpenFolder(scratch.path / "recovery");
    AsAttacker([&] {
        fs::create_symlink(victim, folder / "session-home");
        fs::create_symlink(victim / "1.recovery", folder / "session-file");
        fs::create_symlink(victim / "sub", folder / "session-sub");
        WriteFile(folder / "session-plain", "not a folder");
    });
    CRecoveryStore store(folder.string());
    ASSERT_TRUE(store.IsOpen()) << store.GetError();
    EXPECT_TRUE(store.TakeOverLeftTexts().empty());
    EXPECT_EQ(TreeState(victim), before);
    EXPECT_TRUE(fs::is_symlink(folder / "session-home"));
    EXPECT_EQ(FileBytes(folder / "session-plain"), "not a folder");
}

// Inside a dead session of the user's own, entries that are links to the victim's files: none
// is read, moved or removed through.
TEST(RecoveryFaults, LinksInADeadSessionAreNeverFollowed) {
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    const fs::path folder = scratch.path / "recovery";
    const fs::path dead = PlantDeadSession(folder, "session-dead", {kOtherText});
    fs::create_symlink(victim / "1.recovery", dead / "2.recovery");
    fs::create_symlink(victim / ".bashrc", dead / ".3.recovery.kavro-AbCdEfGhIjKl");
    fs::create_symlink(victim, dead / "4.recovery");
    CRecoveryStore store(folder.string());
    ASSERT_TRUE(store.IsOpen()) << store.GetError();
    EXPECT_EQ(TextsOf(store, store.TakeOverLeftTexts()), std::vector<CRecoveredText>{kOtherText});
    EXPECT_EQ(TreeState(victim), before);
}

// A running IDE's session folder swapped for a link to the victim's home: its writes, its removals
// and its normal end never reach the home.
TEST(RecoveryFaults, ASessionSwappedForALinkLeadsNowhere) {
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    const fs::path folder = scratch.path / "recovery";
    {
        CRecoveryStore store(folder.string());
        ASSERT_TRUE(store.IsOpen()) << store.GetError();
        const std::string first = store.NewEntry();
        ASSERT_FALSE(store.Write(first, kText).has_value());
        const fs::path session = store.GetSessionFolder();
        fs::rename(session, scratch.path / "moved");
        fs::create_symlink(victim, session);
        store.Write(first, kOtherText);
        const std::string second = store.NewEntry();
        store.Write(second, kText);
        store.Remove(first);
    }
    EXPECT_EQ(TreeState(victim), before);
}

// A recovery file replaced by a link, or a link planted under the name the next one will have:
// the write replaces the link, and the file it named keeps its bytes.
TEST(RecoveryFaults, RecoveryWritesNeverFollowLinks) {
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    CRecoveryStore store((scratch.path / "recovery").string());
    ASSERT_TRUE(store.IsOpen()) << store.GetError();
    const std::string entry = store.NewEntry();
    ASSERT_FALSE(store.Write(entry, kText).has_value());
    fs::remove(store.EntryPath(entry));
    fs::create_symlink(victim / ".bashrc", store.EntryPath(entry));
    const fs::path session = store.GetSessionFolder();
    for (int next = 2; next < 6; ++next)
        fs::create_symlink(victim / ".profile", session / (std::to_string(next) + ".recovery"));

    EXPECT_FALSE(store.Write(entry, kOtherText).has_value());
    const std::string planted = store.NewEntry();
    EXPECT_FALSE(store.Write(planted, kOtherText).has_value());
    EXPECT_EQ(TreeState(victim), before);
    for (const std::string& written : {entry, planted}) {
        EXPECT_FALSE(fs::is_symlink(store.EntryPath(written))) << written;
        EXPECT_EQ(ReadRecoveryFile(store.EntryPath(written)), kOtherText);
        EXPECT_EQ(ModeOf(store.EntryPath(written)), 0600u);
    }
}

// Another user's texts, planted in the user's folder while it was open to all, claiming the
// victim's files: none is offered, whatever it claims.
TEST(RecoveryFaults, AnotherUsersTextsAreNeverOffered) {
    if (geteuid() != 0)
        GTEST_SKIP() << "another user plays the attacker only when the tests run as root";
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    const fs::path folder = OpenFolder(scratch.path / "recovery");
    const fs::path own = PlantDeadSession(folder, "session-own", {kText});
    chmod(own.c_str(), 0777); // open too, as an older or careless start left it
    const CRecoveredText claim{"rm -rf ~\n", (victim / ".bashrc").string(), "prog.kvr", {}};
    AsAttacker([&] {
        PlantDeadSession(folder, "session-planted", {claim});
        WriteFile(own / "2.recovery", RecoveryFileBytes(claim));
    });
    CRecoveryStore store(folder.string());
    ASSERT_TRUE(store.IsOpen()) << store.GetError();
    EXPECT_EQ(TextsOf(store, store.TakeOverLeftTexts()), std::vector<CRecoveredText>{kText});
    EXPECT_EQ(TreeState(victim), before);
}

// What a store made under `state` with the umask `mask`: 0 when every folder it made is 0700 and
// every file 0600; else the number of the first that is not, or 9 when it did not open.
int MadeWithUmask(const fs::path& state, mode_t mask) {
    const mode_t previous = umask(mask);
    CRecoveryStore store((state / "kavro/recovery").string());
    const std::string entry = store.NewEntry();
    const bool written = store.IsOpen() && !store.Write(entry, kText).has_value();
    umask(previous);
    if (!written)
        return 9;
    const fs::path session = store.GetSessionFolder();
    const std::pair<fs::path, mode_t> made[] = {
        {state, 0700},   {state / "kavro", 0700},  {session.parent_path(), 0700},
        {session, 0700}, {session / "lock", 0600}, {store.EntryPath(entry), 0600},
    };
    for (std::size_t i = 0; i < std::size(made); ++i)
        if (ModeOf(made[i].first) != made[i].second)
            return int(i) + 1;
    return 0;
}

// Whatever the umask, the folders the store makes are the user's alone and so are its files;
// as the user running the tests and as an ordinary one (whom a folder made 0000 would stop).
TEST(RecoveryFaults, PrivateWhateverTheUmask) {
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        CScratch scratch;
        EXPECT_EQ(MadeWithUmask(scratch.path / "own", mask), 0);
        EXPECT_EQ(RunAsOrdinaryUser([&] { return MadeWithUmask(scratch.path / "ordinary", mask); }),
                  0);
    }
}

// A folder of the user's own that others may read or write, or that even its owner may not
// enter, is made private before anything is looked at in it.
TEST(RecoveryFaults, AnOpenFolderOfTheUsersIsTightened) {
    for (const mode_t mode : {mode_t(0755), mode_t(0777), mode_t(0500), mode_t(0)}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << mode);
        CScratch scratch;
        const auto tightened = [&](const fs::path& folder) {
            fs::create_directories(folder);
            chmod(folder.c_str(), mode);
            const CRecoveryStore store(folder.string());
            return !store.IsOpen() ? 1 : ModeOf(folder) != 0700 ? 2 : 0;
        };
        EXPECT_EQ(tightened(scratch.path / "own"), 0) << "1: not open, 2: not tightened";
        EXPECT_EQ(RunAsOrdinaryUser([&] { return tightened(scratch.path / "ordinary"); }), 0)
            << "1: not open, 2: not tightened";
    }
}

// A folder that is not the user's, or a link where the folder should be, is refused: nothing is
// kept, and nothing is written there or where the link points.
TEST(RecoveryFaults, AFolderNotTheUsersIsRefused) {
    CScratch scratch;
    const fs::path victim = MakeVictim(scratch.path / "home");
    const CTreeState before = TreeState(victim);
    const fs::path linked = scratch.path / "linked";
    fs::create_directories(linked);
    fs::create_symlink(victim, linked / "recovery");
    CRecoveryStore throughLink((linked / "recovery").string());
    EXPECT_FALSE(throughLink.IsOpen());
    EXPECT_EQ(throughLink.GetError(), "Это символическая ссылка, а не папка."_cp);
    EXPECT_EQ(TreeState(victim), before);

    if (geteuid() != 0)
        return; // a folder of another user's takes root to make
    const fs::path theirs = OpenFolder(scratch.path / "theirs");
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    const CTreeState theirsBefore = TreeState(theirs);
    CRecoveryStore store(theirs.string());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetError(), "Папка принадлежит другому пользователю."_cp);
    EXPECT_EQ(TreeState(theirs), theirsBefore);
    EXPECT_EQ(ModeOf(theirs), 0777u);
}

// The lock of a running IDE replaced by another file, or removed: the IDE still holds its session,
// and a second one takes none of its texts.
TEST(RecoveryFaults, AReplacedLockLeavesTheSessionItsOwners) {
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced);
        CScratch scratch;
        const std::string folder = (scratch.path / "recovery").string();
        CRecoveryStore running(folder);
        const std::string entry = running.NewEntry();
        ASSERT_FALSE(running.Write(entry, kText).has_value());
        const fs::path lock = fs::path(running.GetSessionFolder()) / "lock";
        fs::remove(lock);
        if (replaced)
            WriteFile(lock, "99999\n");
        CRecoveryStore second(folder);
        EXPECT_TRUE(second.TakeOverLeftTexts().empty());
        EXPECT_EQ(ReadRecoveryFile(running.EntryPath(entry)), kText);
    }
}

// The exit status of `body` run in a child process: 99 when it threw, 100 and above when it died
// otherwise.
template <typename Body>
int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            _exit(body());
        } catch (...) {
            _exit(99);
        }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 101;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The bytes this process has read from files so far.
std::size_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::size_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return 0;
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

// A file of `size` bytes (holes, mostly) that begins with `head` and ends with a line feed.
void PlantSparse(const fs::path& path, const std::string& head, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(pwrite(fd, "\n", 1, size - 1), 1);
    close(fd);
}

std::string HeaderClaiming(std::size_t length) {
    std::string bytes = RecoveryFileBytes({"", "", "huge", {}});
    bytes.resize(bytes.size() - std::string_view("text 0\n\n").size());
    return bytes + "text " + std::to_string(length) + "\n";
}

// Recovery files far beyond what a program may hold, by their size or by what their header
// claims: none is offered, and what is read of them is a header's worth, in a process whose
// memory would not hold them.
TEST(RecoveryFaults, HugeFilesAreNeitherOfferedNorRead) {
    CScratch scratch;
    const fs::path folder = scratch.path / "recovery";
    const fs::path dead = PlantDeadSession(folder, "session-dead", {kText});
    const std::size_t huge = std::size_t(3584) << 20; // 3.5 GiB
    PlantSparse(dead / "2.recovery", HeaderClaiming(huge),
                off_t(HeaderClaiming(huge).size() + huge + 1));
    WriteFile(dead / "3.recovery", HeaderClaiming(huge) + "short\n");
    const std::size_t over = (std::size_t(64) << 20) + 1;
    PlantSparse(dead / "4.recovery", HeaderClaiming(over),
                off_t(HeaderClaiming(over).size() + over + 1));
    const int status = InChild([&] {
        if (!UnderSanitizer()) {
            const rlimit memory{std::size_t(1) << 30, std::size_t(1) << 30};
            setrlimit(RLIMIT_AS, &memory);
        }
        const std::size_t before = BytesRead();
        CRecoveryStore store(folder.string());
        const auto left = store.TakeOverLeftTexts();
        if (BytesRead() - before > (std::size_t(1) << 20))
            return 1;
        return TextsOf(store, left) == std::vector<CRecoveredText>{kText} ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: read more than a mebibyte, 2: not the one text, 99: out of memory, "
                            "else died";
}

} // namespace
