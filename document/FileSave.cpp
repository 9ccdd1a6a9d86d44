#include "FileSave.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CDescriptor.h"
#include "FileErrorText.h"
#include "PathNames.h"
#include "text/Cp1251.h"

namespace {

const char* const kReadOnlyFile = "Файл доступен только для чтения."_cp;
// As the system's own path resolution gives up.
constexpr int kMaxLinks = 40;
constexpr int kMaxNameTries = 100;

CSaveOutcome Failed(int error) {
    return {SaveWay::None, FileErrorText(error)};
}

// --- the way to the file --------------------------------------------------------------------

// Where a save writes: the folder that holds the file, open, and the file's name in it; with
// what the name held when the walk reached it, if anything.
struct CPlace {
    CDescriptor folder{-1};
    std::string name;
    struct stat old {};
    bool exists = false;
};

// A folder passed on the walk: whether it and every folder above it belong to the user or root.
struct CLevel {
    CDescriptor folder;
    bool trusted;
    std::string path;
};

bool TrustedOwner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string Absolute(const std::string& path) {
    if (path.starts_with('/'))
        return path;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? Joined(here, path) : path;
}

// The target of the link `name` in `folder`; 0 or the error.
int ReadLinkAt(int folder, const std::string& name, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return errno;
    if (std::size_t(length) == sizeof buffer)
        return ENAMETOOLONG;
    target.assign(buffer, std::size_t(length));
    return 0;
}

// Walks `path` name by name, never letting the system follow a link: each link met is judged
// where it lies and then followed by hand. The place, or why there is none.
std::optional<CSaveOutcome> FindPlace(const std::string& path, CPlace& place) {
    std::vector<CLevel> levels;
    {
        CDescriptor root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (!root.IsOpen() || fstat(root.Get(), &st) != 0)
            return Failed(errno);
        levels.push_back({std::move(root), TrustedOwner(st.st_uid), "/"});
    }
    std::deque<std::string> rest = PathNames(Absolute(path));
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == "..") {
            if (levels.size() > 1)
                levels.pop_back();
            continue;
        }
        const CLevel& here = levels.back();
        struct stat st;
        if (fstatat(here.folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !rest.empty())
                return Failed(errno);
            place = {std::move(levels.back().folder), name, {}, false};
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!here.trusted || !TrustedOwner(st.st_uid))
                return CSaveOutcome{SaveWay::None, UntrustedLinkText(Joined(here.path, name))};
            std::string target;
            if (++links > kMaxLinks)
                return Failed(ELOOP);
            if (const int error = ReadLinkAt(here.folder.Get(), name, target))
                return Failed(error);
            const std::deque<std::string> names = PathNames(target);
            rest.insert(rest.begin(), names.begin(), names.end());
            if (target.starts_with('/'))
                levels.erase(levels.begin() + 1, levels.end());
            continue;
        }
        if (rest.empty()) {
            place = {std::move(levels.back().folder), name, st, true};
            return std::nullopt;
        }
        if (!S_ISDIR(st.st_mode))
            return Failed(ENOTDIR);
        CDescriptor next(
            openat(here.folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened;
        if (!next.IsOpen() || fstat(next.Get(), &opened) != 0)
            return Failed(errno);
        const bool trusted = here.trusted && TrustedOwner(opened.st_uid);
        std::string folderPath = Joined(here.path, name);
        levels.push_back({std::move(next), trusted, std::move(folderPath)});
    }
    return Failed(EISDIR); // the path ends at a folder
}

// --- writing --------------------------------------------------------------------------------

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
void SyncFolder(int folder) {
    CDescriptor dir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        fsync(dir.Get()); // the file itself is on the disk already: this is for the name
}

// Whether the user may not write the file, though the system might let the owner or root: a
// file without any write permission is read-only for everyone.
std::optional<int> WriteRefusal(const CPlace& place) {
    if ((place.old.st_mode & 0222) == 0)
        return EACCES;
    if (faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return std::nullopt;
}

// How the new file's permissions come: the old file's, the usual ones of a new file, or the
// user's alone.
enum class NewMode { OldFiles, Usual, Private };

// A new file of our own beside `name`, never one that a name planted there leads to.
CDescriptor CreateTemporary(int folder, const std::string& name, const TemporaryNames& names,
                            NewMode how, std::string& created, int& error) {
    // A replacement gets the old file's mode before any byte; a new file the usual one.
    const mode_t mode = how == NewMode::Usual ? 0666 : 0600;
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        created = names(name);
        CDescriptor file(openat(folder, created.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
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

// The new file's permissions before any byte; 0 or the error.
int GiveMode(int fd, NewMode how, const struct stat& old, mode_t& mode) {
    switch (how) {
    case NewMode::OldFiles: return TakeOwnerAndMode(fd, old, mode);
    case NewMode::Private: mode = 0600; return fchmod(fd, mode) == 0 ? 0 : errno; // the umask
    case NewMode::Usual: break;
    }
    return 0;
}

// Errors after which the folder takes no file of ours but the old one may still be written.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EBUSY;
}

// Over the old file's own bytes: the room is taken first, so a full disk stops it before any
// byte changes, and the old length is cut only after the new text is there.
CSaveOutcome WriteInPlace(const CPlace& place, std::string_view bytes) {
    CDescriptor file(
        openat(place.folder.Get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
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

// The temporary file written whole and renamed over `name`, or the reason it was not.
CSaveOutcome WriteBeside(int folder, const std::string& name, std::string_view bytes, NewMode how,
                         const struct stat& old, const TemporaryNames& names, bool& folderRefused) {
    std::string temporary;
    int error = 0;
    CDescriptor file = CreateTemporary(folder, name, names, how, temporary, error);
    if (!file.IsOpen()) {
        folderRefused = FolderRefuses(error);
        return Failed(error);
    }
    mode_t mode = 0;
    error = GiveMode(file.Get(), how, old, mode);
    if (error == 0)
        error = WriteAll(file.Get(), bytes);
    // Writing takes the set-user and set-group bits away again.
    if (error == 0 && (mode & 06000) != 0 && fchmod(file.Get(), mode) != 0)
        error = errno;
    if (error == 0)
        error = FlushAndClose(file);
    if (error == 0 && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        error = errno;
        folderRefused = FolderRefuses(error);
    }
    if (error != 0) {
        unlinkat(folder, temporary.c_str(), 0);
        return Failed(error);
    }
    SyncFolder(folder);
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

CSaveOutcome SaveFileBytes(const std::string& path, std::string_view bytes,
                           const TemporaryNames& names) {
    CPlace place;
    if (std::optional<CSaveOutcome> refused = FindPlace(path, place))
        return *refused;
    if (place.exists && S_ISDIR(place.old.st_mode))
        return Failed(EISDIR);
    if (place.exists && !S_ISREG(place.old.st_mode))
        return Failed(kNotRegularFile);
    if (place.exists)
        if (const std::optional<int> refusal = WriteRefusal(place))
            return *refusal == EACCES ? CSaveOutcome{SaveWay::None, kReadOnlyFile}
                                      : Failed(*refusal);
    bool folderRefused = false;
    CSaveOutcome outcome = WriteBeside(place.folder.Get(), place.name, bytes,
                                       place.exists ? NewMode::OldFiles : NewMode::Usual, place.old,
                                       names, folderRefused);
    if (outcome.way == SaveWay::None && folderRefused && place.exists)
        return WriteInPlace(place, bytes);
    return outcome;
}

CSaveOutcome SavePrivateFileAt(int folder, const std::string& name, std::string_view bytes) {
    bool folderRefused = false;
    return WriteBeside(folder, name, bytes, NewMode::Private, {}, RandomTemporaryName,
                       folderRefused);
}
