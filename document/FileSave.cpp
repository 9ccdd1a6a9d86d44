#include "FileSave.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "CDescriptor.h"
#include "FileErrorText.h"
#include "text/Cp1251.h"

namespace {

const char* const kReadOnlyFile = "Файл доступен только для чтения."_cp;
// As the system's own path resolution gives up.
constexpr int kMaxLinks = 40;
constexpr int kMaxNameTries = 100;

CSaveOutcome Failed(int error) {
    return {SaveWay::None, FileErrorText(error)};
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Writes the bytes from the file's start; 0 or the error.
int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return 0;
}

// Flushes to the disk and closes; 0 or the error.
int FlushAndClose(CDescriptor& file) {
    if (fsync(file.Get()) != 0)
        return errno;
    return file.Close() ? 0 : errno;
}

// A rename reaches the disk with its folder.
void SyncFolder(const std::string& folder) {
    CDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        fsync(dir.Get()); // the file itself is on the disk already: this is for the name
}

// Whether the user may not write the file, though the system might let the owner or root: a
// file without any write permission is read-only for everyone.
std::optional<int> WriteRefusal(const std::string& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0)
        return EACCES;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return std::nullopt;
}

// A new file of our own beside `target`, never one that a name planted there leads to.
CDescriptor CreateTemporary(const std::string& target, const TemporaryNames& names, bool replacing,
                            std::string& created, int& error) {
    const std::string folder = FolderOf(target);
    const std::string base = std::filesystem::path(target).filename().string();
    // A replacement gets the old file's mode before any byte; a new file the usual one.
    const mode_t mode = replacing ? 0600 : 0666;
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        created = folder + "/" + names(base);
        CDescriptor file(
            open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.IsOpen())
            return file;
        if (errno != EEXIST) {
            error = errno;
            return CDescriptor(-1);
        }
    }
    error = EEXIST;
    return CDescriptor(-1);
}

// The old file's owner, group and permission bits on the new one; 0 or the error. An owner the
// process may not give is left as it is (the group alone may still be given), and then the new
// owner does not get the old one's set-user and set-group bits.
int TakeOwnerAndMode(int fd, const struct stat& old, mode_t& mode) {
    mode = old.st_mode & 07777;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno == EPERM) {
        mode &= ~mode_t(06000);
        (void)!fchown(fd, uid_t(-1), old.st_gid); // the group only: its failure changes nothing
    }
    return fchmod(fd, mode) == 0 ? 0 : errno;
}

// Errors after which the folder takes no file of ours but the old one may still be written.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EBUSY;
}

// Over the old file's own bytes: the room is taken first, so a full disk stops it before any
// byte changes, and the old length is cut only after the new text is there.
CSaveOutcome WriteInPlace(const std::string& target, std::string_view bytes) {
    CDescriptor file(open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.IsOpen())
        return Failed(errno);
    if (!bytes.empty() && fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        return Failed(errno);
    if (const int error = WriteAll(file.Get(), bytes))
        return Failed(error);
    if (ftruncate(file.Get(), off_t(bytes.size())) != 0)
        return Failed(errno);
    if (const int error = FlushAndClose(file))
        return Failed(error);
    return {SaveWay::InPlace, {}};
}

// The temporary file written whole and renamed over the target, or the reason it was not.
CSaveOutcome WriteBeside(const std::string& target, std::string_view bytes, const struct stat* old,
                         const TemporaryNames& names, bool& folderRefused) {
    std::string temporary;
    int error = 0;
    CDescriptor file = CreateTemporary(target, names, old != nullptr, temporary, error);
    if (!file.IsOpen()) {
        folderRefused = FolderRefuses(error);
        return Failed(error);
    }
    mode_t mode = 0;
    error = old != nullptr ? TakeOwnerAndMode(file.Get(), *old, mode) : 0;
    if (error == 0)
        error = WriteAll(file.Get(), bytes);
    // Writing takes the set-user and set-group bits away again.
    if (error == 0 && (mode & 06000) != 0 && fchmod(file.Get(), mode) != 0)
        error = errno;
    if (error == 0)
        error = FlushAndClose(file);
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        folderRefused = FolderRefuses(error);
    }
    if (error != 0) {
        unlink(temporary.c_str());
        return Failed(error);
    }
    SyncFolder(FolderOf(target));
    return {SaveWay::Replaced, {}};
}

} // namespace

std::string RandomTemporaryName(const std::string& base) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = "." + base + ".kavro-";
    for (int i = 0; i < 12; ++i)
        name += kLetters[pick(random)];
    return name;
}

std::string ResolveLinks(const std::string& path, int& error) {
    error = 0;
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current; // the end of the chain, existing or not
        if (hops == kMaxLinks) {
            error = ELOOP;
            return current;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length < 0 || size_t(length) == sizeof target) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return current;
        }
        const std::string next(target, size_t(length));
        current = next.starts_with('/') ? next : FolderOf(current) + "/" + next;
    }
}

CSaveOutcome SaveFileBytes(const std::string& path, std::string_view bytes,
                           const TemporaryNames& names) {
    int error = 0;
    const std::string target = ResolveLinks(path, error);
    if (error != 0)
        return Failed(error);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Failed(errno);
    if (exists && S_ISDIR(old.st_mode))
        return Failed(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return Failed(kNotRegularFile);
    if (exists)
        if (const std::optional<int> refusal = WriteRefusal(target, old))
            return *refusal == EACCES ? CSaveOutcome{SaveWay::None, kReadOnlyFile}
                                      : Failed(*refusal);
    bool folderRefused = false;
    CSaveOutcome outcome =
        WriteBeside(target, bytes, exists ? &old : nullptr, names, folderRefused);
    if (outcome.way == SaveWay::None && folderRefused && exists)
        return WriteInPlace(target, bytes);
    return outcome;
}
