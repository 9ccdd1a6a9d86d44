// The recovery store: its file, its folder, the sessions of running IDEs left alone and those of
// dead ones taken over, whatever killed them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/CRecoveryStore.h"
#include "document/FileErrorText.h"
#include "faults/FileFaultsSupport.h"
#include "text/Cp1251.h"

namespace {

using namespace faults;

constexpr CSourceFormat kCp1251{};
constexpr CSourceFormat kUtf8{SourceEncoding::Utf8, false};
constexpr CSourceFormat kUtf8Mark{SourceEncoding::Utf8, true};

// Line ends in a path and a title, zero bytes and empty fields would mislead a parser that splits
// the file at lines or stops at a zero. The third text gives its length, 4, because a plain
// literal would end at its first byte. The store tests tell entries apart by these values, so they
// must stay different.
const CRecoveredText kTexts[] = {
    {"a\r\nb", "/home/u/prog.kvr", "prog.kvr", kCp1251},
    {"\xef\xbb\xbf\xd0\xaf", "/tmp/with space/\nnew line.kvr", "\nnew line.kvr", kUtf8Mark},
    {std::string("\0x\n\n", 4), "", "Kavro1", kUtf8},
    {"", "", "", kCp1251},
};

TEST(RecoveryFile, HoldsAnyBytesInEachField) {
    for (const CRecoveredText& text : kTexts) {
        SCOPED_TRACE(text.title);
        const std::optional<CRecoveredText> read = ParseRecoveryFile(RecoveryFileBytes(text));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, text);
    }
}

// After the heading each field is its name and length, a line end, that many bytes and another
// line end. With "text 3" the bytes are "ab" and the line end, so the closing one is lacking; with
// "text 1" a "b" stands where it belongs. The rows from the third on break one rule each.
const char* const kMalformed[] = {
    "",
    "KAVRO RECOVERY 2\n",
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\n",             // no text
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\ntext 3\nab\n", // short
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\ntext 1\nab\n", // long
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-7\nmark 1\n1\ntext 0\n\n",   // name
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n2\ntext 0\n\n",   // mark
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\ntext x\n\n",   // digits
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\ntext 0\n\nzz", // junk
    "KAVRO RECOVERY 1\npath 0\n\ntitle 0\n\nencoding 5\nUTF-8\nmark 1\n1\ntext 99999999999\n", // huge
};

TEST(RecoveryFile, WhatIsNoRecoveryFileIsNone) {
    for (const char* bytes : kMalformed) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(ParseRecoveryFile(bytes).has_value());
    }
}

// The head alone tells what the file holds and how long it must be.
TEST(RecoveryFile, ItsHeadTellsTheTextsPlaceAndLength) {
    const CRecoveredText text{std::string(100000, 'x'), "/home/u/prog.kvr", "prog.kvr", kUtf8};
    const std::string bytes = RecoveryFileBytes(text);
    const std::optional<CRecoveryHeader> header =
        ParseRecoveryHeader(std::string_view(bytes).substr(0, kRecoveryHeadLimit), bytes.size());
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->path, text.path);
    EXPECT_EQ(header->title, text.title);
    EXPECT_EQ(header->format, text.format);
    EXPECT_EQ(header->textLength, text.bytes.size());
    EXPECT_EQ(bytes.substr(header->textOffset, header->textLength), text.bytes);
    // A file of another length is none.
    EXPECT_FALSE(ParseRecoveryHeader(bytes, bytes.size() + 1).has_value());
    EXPECT_FALSE(ParseRecoveryHeader(bytes, bytes.size() - 1).has_value());
}

// A text longer than a program file may be, or a path that does not fit in the head, makes no
// recovery file: the store keeps nothing of it rather than something it will not read back.
TEST(RecoveryFile, BoundedAsAProgramFile) {
    const struct {
        std::size_t text, path;
        int refusal;
    } cases[] = {
        {kSourceFileLimit, 100, 0},
        {kSourceFileLimit + 1, 100, kFileTooLarge},
        {10, kRecoveryHeadLimit - 200, 0},
        {10, kRecoveryHeadLimit, ENAMETOOLONG},
    };
    CScratch scratch;
    CRecoveryStore store((scratch.path / "recovery").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.path);
        const CRecoveredText text{std::string(c.text, 'x'), std::string(c.path, 'p'), "t", {}};
        EXPECT_EQ(RecoveryFileRefusal(text), c.refusal);
        const std::string entry = store.NewEntry();
        EXPECT_EQ(store.Write(entry, text).has_value(), c.refusal != 0);
        EXPECT_EQ(store.Read(entry), c.refusal == 0 ? std::optional(text) : std::nullopt);
    }
}

TEST(RecoveryStore, ARestoredTextTakesOnlyAPathOfTheUsersOwnFile) {
    CScratch scratch;
    WriteFile(scratch.path / "own.kvr", "x");
    fs::create_symlink(scratch.path / "own.kvr", scratch.path / "link.kvr");
    fs::create_directories(scratch.path / "folder");
    const struct {
        const char* name;
        bool restorable;
    } cases[] = {{"own.kvr", true}, {"gone.kvr", true}, {"link.kvr", false}, {"folder", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MayRestoreAtPath((scratch.path / c.name).string()), c.restorable) << c.name;
    if (geteuid() == 0) {
        ASSERT_EQ(chown((scratch.path / "own.kvr").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(MayRestoreAtPath((scratch.path / "own.kvr").string()));
    }
}

// Sets an environment variable (null: unsets it) while it lives.
class CEnvironment {
public:
    CEnvironment(const char* name, const char* value) : name(name) {
        // The old value is copied into a string at once, since setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name))
            previous = old;
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    // The optional keeps a variable that was unset apart from one that was set to an empty string,
    // so each is put back as it was.
    ~CEnvironment() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name;
    std::optional<std::string> previous;
};

TEST(RecoveryStore, TheFolderIsTheUsersStateFolder) {
    // Only an absolute XDG_STATE_HOME is followed. Unset, empty and relative values all lead to
    // .local/state under HOME.
    const struct {
        const char* state;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/state", "/home/u", "/var/state/kavro/recovery"},
        {nullptr, "/home/u", "/home/u/.local/state/kavro/recovery"},
        {"", "/home/u", "/home/u/.local/state/kavro/recovery"},
        {"relative/state", "/home/u", "/home/u/.local/state/kavro/recovery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const CEnvironment state("XDG_STATE_HOME", c.state);
        const CEnvironment home("HOME", c.home);
        EXPECT_EQ(CRecoveryStore::DefaultFolder(), c.folder);
    }
}

bool IsFolder(const fs::path& path) {
    // With an error code the question about a missing path answers false instead of throwing.
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// The folders it makes are the user's alone; its session goes at its end, the folder stays.
TEST(RecoveryStore, ASessionOfItsOwnForItsLife) {
    CScratch scratch;
    const fs::path folder = scratch.path / "state/kavro/recovery";
    std::string session;
    {
        CRecoveryStore store(folder.string());
        ASSERT_TRUE(store.IsOpen()) << store.GetError();
        session = store.GetSessionFolder();
        EXPECT_EQ(fs::path(session).parent_path(), folder);
        EXPECT_TRUE(fs::path(session).filename().string().starts_with("session-"));
        EXPECT_EQ(FileBytes(fs::path(session) / "lock"), std::to_string(getpid()) + "\n");
        // The topmost folder is checked as well, because the store had to make the whole path and
        // not just its last part. The mask leaves the permission bits without the file type.
        for (const fs::path& made : {scratch.path / "state", folder, fs::path(session)}) {
            struct stat st;
            ASSERT_EQ(stat(made.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        const std::string entry = store.NewEntry();
        // Write returns an error when it fails and nothing when it succeeds, so an empty result is
        // the good one.
        ASSERT_FALSE(store.Write(entry, kTexts[0]).has_value());
        EXPECT_EQ(ReadRecoveryFile(store.EntryPath(entry)), kTexts[0]);
        // A second write replaces the first.
        ASSERT_FALSE(store.Write(entry, kTexts[1]).has_value());
        EXPECT_EQ(ReadRecoveryFile(store.EntryPath(entry)), kTexts[1]);
        store.Remove(entry);
        EXPECT_FALSE(fs::exists(store.EntryPath(entry)));
        // A removed entry's name is not handed out again right away. The text written next is left
        // in place, so the end of the store has to remove a session folder that still holds one.
        EXPECT_NE(store.NewEntry(), entry);
        ASSERT_FALSE(store.Write(store.NewEntry(), kTexts[2]).has_value());
    }
    EXPECT_FALSE(fs::exists(session));
    EXPECT_TRUE(IsFolder(folder));
}

TEST(RecoveryStore, NoFolderNoSession) {
    CScratch scratch;
    // An ordinary file where a parent folder is needed keeps the store from making its own. It
    // must then report the error and refuse each write, but still answer calls without throwing.
    WriteFile(scratch.path / "taken", "a file where the folder would be");
    CRecoveryStore store((scratch.path / "taken/recovery").string());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.GetError().empty());
    EXPECT_TRUE(store.Write(store.NewEntry(), kTexts[0]).has_value());
    EXPECT_TRUE(store.TakeOverLeftTexts().empty());
}

// A running IDE's texts are its own.
TEST(RecoveryStore, ALivingSessionIsLeftAlone) {
    CScratch scratch;
    const std::string folder = (scratch.path / "recovery").string();
    CRecoveryStore running(folder);
    const std::string entry = running.NewEntry();
    ASSERT_FALSE(running.Write(entry, kTexts[0]).has_value());
    // Both stores belong to this one process, so the process number in the lock file is the same
    // for both and cannot by itself show that the first session is in use.
    CRecoveryStore starting(folder);
    EXPECT_TRUE(starting.TakeOverLeftTexts().empty());
    EXPECT_EQ(ReadRecoveryFile(running.EntryPath(entry)), kTexts[0]);
    // Nor does the one that starts take it when it ends.
    { CRecoveryStore another(folder); }
    EXPECT_EQ(ReadRecoveryFile(running.EntryPath(entry)), kTexts[0]);
}

// In a child process: a store writes the texts, each written `ages` seconds from now, and the
// process dies as `end` ends it, its store never closed. The child's session folder.
std::string DieWithTexts(const std::string& folder, const std::vector<CRecoveredText>& texts,
                         const std::vector<int>& ages, void (*end)()) {
    // The pipe brings the session folder's name out of the child, whose memory the parent cannot
    // see after the fork.
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        auto* store = new CRecoveryStore(folder); // never deleted: the process dies
        const time_t now = time(nullptr);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string entry = store->NewEntry();
            // A failed write ends the child before it sends a name, so the parent reads nothing
            // and returns an empty string, which the caller's folder check rejects. _exit skips
            // the exit handlers and buffers inherited from the test process.
            if (store->Write(entry, texts[i]))
                _exit(1);
            // The access time is left alone and only the modification time is set, so the age
            // order is independent of the order of writing and of how fast the writes follow each
            // other.
            const struct timespec written[2] = {{0, UTIME_OMIT}, {now + ages[i], 0}};
            utimensat(AT_FDCWD, store->EntryPath(entry).c_str(), written, 0);
        }
        const std::string& session = store->GetSessionFolder();
        (void)!write(channel[1], session.data(), session.size());
        close(channel[1]);
        // The name is sent before this call because it does not come back with the functions used
        // here.
        end();
        _exit(0);
    }
    // The parent's copy of the writing end must be closed, or the read below would wait forever
    // for a child that died without sending anything.
    close(channel[1]);
    char buffer[4096];
    const ssize_t n = read(channel[0], buffer, sizeof buffer);
    close(channel[0]);
    int status = 0;
    // The child is waited for, so its session is certainly a dead one when the caller opens the
    // next store.
    waitpid(child, &status, 0);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// A left text as the store reads it back, checked against what its header said of it.
CRecoveredText ReadBack(const CRecoveryStore& store, const CRecoveryStore::CLeftText& left) {
    const std::optional<CRecoveredText> text = store.Read(left.entry);
    if (!text) {
        ADD_FAILURE() << "entry " << left.entry << " reads as no text";
        return {};
    }
    EXPECT_EQ(text->path, left.path);
    EXPECT_EQ(text->title, left.title);
    EXPECT_EQ(text->format, left.format);
    return *text;
}

// SIGKILL cannot be caught, so no handler or destructor of the child gets to tidy its session.
void KilledBySigkill() {
    kill(getpid(), SIGKILL);
}
void Exited() {
    _exit(0);
}

TEST(RecoveryStore, ADeadSessionsTextsAreTakenOverOldestFirst) {
    for (void (*end)() : {KilledBySigkill, Exited}) {
        CScratch scratch;
        const std::string folder = (scratch.path / "recovery").string();
        const std::string dead =
            DieWithTexts(folder, {kTexts[0], kTexts[1], kTexts[2]}, {3, 1, 2}, end);
        ASSERT_TRUE(IsFolder(dead));
        CRecoveryStore store(folder);
        const std::vector<CRecoveryStore::CLeftText> left = store.TakeOverLeftTexts();
        ASSERT_EQ(left.size(), 3u);
        EXPECT_EQ(ReadBack(store, left[0]), kTexts[1]);
        EXPECT_EQ(ReadBack(store, left[1]), kTexts[2]);
        EXPECT_EQ(ReadBack(store, left[2]), kTexts[0]);
        // Moved into this session: the dead one is gone, and a crash now leaves them for later.
        EXPECT_FALSE(fs::exists(dead));
        for (const auto& taken : left)
            EXPECT_EQ(ReadRecoveryFile(store.EntryPath(taken.entry)), ReadBack(store, taken));
        EXPECT_TRUE(CRecoveryStore(folder).TakeOverLeftTexts().empty());
        store.Remove(left[0].entry);
        EXPECT_FALSE(fs::exists(store.EntryPath(left[0].entry)));
    }
}

// A file that is no recovery file is nobody's to remove: it stays, with its session's folder.
// The half-written files of a write the IDE never finished go.
TEST(RecoveryStore, WhatIsNoRecoveryFileStays) {
    CScratch scratch;
    const std::string folder = (scratch.path / "recovery").string();
    const std::string dead = DieWithTexts(folder, {kTexts[0]}, {0}, Exited);
    WriteFile(fs::path(dead) / "7.recovery", "not one");
    WriteFile(fs::path(dead) / ".8.recovery.kavro-AbCdEfGhIjKl", "half");
    CRecoveryStore store(folder);
    const auto left = store.TakeOverLeftTexts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadBack(store, left[0]), kTexts[0]);
    EXPECT_EQ(FileBytes(fs::path(dead) / "7.recovery"), "not one");
    EXPECT_FALSE(fs::exists(fs::path(dead) / ".8.recovery.kavro-AbCdEfGhIjKl"));
    EXPECT_FALSE(fs::exists(fs::path(dead) / "lock"));
}

} // namespace
