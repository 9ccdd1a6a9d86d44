#include "CRecoveryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FileErrorText.h"
#include "FileSave.h"
#include "PrivateFolder.h"
#include "UserFolders.h"

namespace {

constexpr std::string_view kSessionPrefix = "session-";
constexpr std::string_view kStartingPrefix = ".starting-";
constexpr const char* kLockName = "lock";
// What a write never finished leaves: RandomTemporaryName's files.
constexpr std::string_view kTemporaryMark = ".recovery.kavro-";
constexpr int kMaxNameTries = 100;

std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[pick(random)];
    return suffix;
}

std::string FileName(const std::string& entry) {
    return entry + std::string(CRecoveryStore::kFileSuffix);
}

// The recovery files of a session, in the order their documents were first written.
std::vector<std::string> RecoveryFileNames(int session) {
    std::vector<std::pair<long, std::string>> numbered;
    for (std::string& name : FolderNames(session))
        if (name.ends_with(CRecoveryStore::kFileSuffix) && !name.starts_with("."))
            numbered.emplace_back(std::strtol(name.c_str(), nullptr, 10), std::move(name));
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    for (auto& [number, name] : numbered)
        names.push_back(std::move(name));
    return names;
}

int64_t WrittenAt(const struct stat& st) {
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool TryLock(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A file of the user's own to read in `folder`, never through a link; invalid when it is none.
CDescriptor OpenOwnFile(int folder, const std::string& name, struct stat& st) {
    CDescriptor file(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.IsOpen() &&
        (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()))
        return CDescriptor(-1);
    return file;
}

} // namespace

std::string CRecoveryStore::DefaultFolder() {
    return UserStateFolder() + "/kavro/recovery";
}

CRecoveryStore::CRecoveryStore(std::string folder) : folder(std::move(folder)) {
    Open();
}

void CRecoveryStore::Open() {
    int failure = 0;
    folderHeld = OpenPrivateFolderPath(folder, failure);
    for (int attempt = 0; folderHeld.IsOpen() && attempt < kMaxNameTries; ++attempt)
        if (MakeSession(RandomSuffix(), failure) || failure != EEXIST)
            break;
    if (!IsOpen())
        error = FileErrorText(failure);
}

// Locked before it shows under a session's name, so no IDE finds it unlocked while it is being
// made; an IDE of an earlier kind, which looks at the lock file alone, finds that locked too.
bool CRecoveryStore::MakeSession(const std::string& suffix, int& failure) {
    const int held = folderHeld.Get();
    const std::string starting = std::string(kStartingPrefix) + suffix;
    const std::string named = std::string(kSessionPrefix) + suffix;
    if (mkdirat(held, starting.c_str(), 0700) != 0) {
        failure = errno;
        return false;
    }
    CDescriptor made = OpenPrivateFolder(held, starting, failure);
    CDescriptor file(-1);
    bool shown = false;
    if (made.IsOpen() && TryLock(made.Get())) {
        file = CDescriptor(openat(made.Get(), kLockName,
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        shown = file.IsOpen() && fchmod(file.Get(), 0600) == 0 && TryLock(file.Get()) &&
                RenameNoReplace(held, starting, held, named);
    }
    if (!shown) {
        if (made.IsOpen()) {
            failure = errno;
            unlinkat(made.Get(), kLockName, 0);
        }
        unlinkat(held, starting.c_str(), AT_REMOVEDIR);
        return false;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    (void)!write(file.Get(), pid.data(), pid.size()); // for people only: the lock is what counts
    session = std::move(made);
    lock = std::move(file);
    sessionName = named;
    return true;
}

// Only what this session made goes, by name within the folder it holds: wherever the folder was
// moved meanwhile, and whatever was put in its place, nothing else is touched.
CRecoveryStore::~CRecoveryStore() {
    if (!IsOpen())
        return;
    for (const std::string& entry : entries)
        unlinkat(session.Get(), FileName(entry).c_str(), 0);
    unlinkat(session.Get(), kLockName, 0);
    if (NamesHeld(folderHeld.Get(), sessionName, session.Get()))
        unlinkat(folderHeld.Get(), sessionName.c_str(), AT_REMOVEDIR);
}

std::string CRecoveryStore::GetSessionFolder() const {
    return IsOpen() ? folder + "/" + sessionName : std::string();
}

std::string CRecoveryStore::NewEntry() {
    return std::to_string(++lastEntry);
}

std::string CRecoveryStore::EntryPath(const std::string& entry) const {
    return GetSessionFolder() + "/" + FileName(entry);
}

std::optional<std::string> CRecoveryStore::Write(const std::string& entry,
                                                 const CRecoveredText& text) {
    if (!IsOpen())
        return error;
    if (const int refusal = RecoveryFileRefusal(text))
        return FileErrorText(refusal);
    entries.insert(entry);
    const CSaveOutcome outcome =
        SavePrivateFileAt(session.Get(), FileName(entry), RecoveryFileBytes(text));
    if (outcome.way == SaveWay::None)
        return outcome.error;
    return std::nullopt;
}

std::optional<CRecoveredText> CRecoveryStore::Read(const std::string& entry) const {
    struct stat st;
    const CDescriptor file =
        IsOpen() ? OpenOwnFile(session.Get(), FileName(entry), st) : CDescriptor(-1);
    return file.IsOpen() ? ReadRecoveryText(file.Get()) : std::nullopt;
}

void CRecoveryStore::Remove(const std::string& entry) {
    if (!IsOpen())
        return;
    unlinkat(session.Get(), FileName(entry).c_str(), 0);
    entries.erase(entry);
}

std::vector<CRecoveryStore::CLeftText> CRecoveryStore::TakeOverLeftTexts() {
    std::vector<CLeftText> taken;
    if (!IsOpen())
        return taken;
    for (const std::string& name : FolderNames(folderHeld.Get()))
        if (name.starts_with(kSessionPrefix) && name != sessionName)
            TakeOverSession(name, taken);
    std::stable_sort(taken.begin(), taken.end(), [](const CLeftText& a, const CLeftText& b) {
        return a.writtenAt < b.writtenAt;
    });
    return taken;
}

// The other session is entered only when it is a folder of the user's own, and taken only when
// no IDE holds it: its folder's lock, once taken, is held until its texts are moved, so an IDE
// starting at the same moment finds it held and leaves it. A lock file that someone replaced
// proves nothing either way; the folder's lock is the proof.
void CRecoveryStore::TakeOverSession(const std::string& name, std::vector<CLeftText>& taken) {
    const int held = folderHeld.Get();
    struct stat seen;
    if (fstatat(held, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) ||
        seen.st_uid != geteuid())
        return;
    const CDescriptor other(
        openat(held, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!other.IsOpen() || !NamesHeld(held, name, other.Get()) || !TryLock(other.Get()))
        return;
    // Private before anything in it is looked at: nobody else swaps a file in meanwhile.
    if ((seen.st_mode & 07777) != 0700 && fchmod(other.Get(), 0700) != 0)
        return;
    struct stat st;
    if (const CDescriptor lockFile = OpenOwnFile(other.Get(), kLockName, st);
        lockFile.IsOpen() && !TryLock(lockFile.Get()))
        return; // an IDE of an earlier kind, which holds the file alone
    for (const std::string& file : RecoveryFileNames(other.Get()))
        TakeOverText(other.Get(), file, taken);
    // What else is ours there: the lock, and the temporary files of writes it never finished.
    for (const std::string& file : FolderNames(other.Get()))
        if (file == kLockName ||
            (file.starts_with('.') && file.find(kTemporaryMark) != std::string::npos))
            unlinkat(other.Get(), file.c_str(), 0);
    if (NamesHeld(held, name, other.Get()))
        unlinkat(held, name.c_str(), AT_REMOVEDIR); // only when nothing is left in it
}

void CRecoveryStore::TakeOverText(int other, const std::string& name,
                                  std::vector<CLeftText>& taken) {
    struct stat st;
    const CDescriptor file = OpenOwnFile(other, name, st);
    if (!file.IsOpen())
        return;
    std::optional<CRecoveryHeader> header = ReadRecoveryHeader(file.Get());
    if (!header)
        return;
    const std::string entry = NewEntry();
    if (!RenameNoReplace(other, name, session.Get(), FileName(entry)))
        return;
    entries.insert(entry);
    taken.push_back(
        {entry, std::move(header->path), std::move(header->title), header->format, WrittenAt(st)});
}

bool MayRestoreAtPath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}
