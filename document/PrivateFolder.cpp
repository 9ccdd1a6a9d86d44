#include "PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FileErrorText.h"
#include "PathNames.h"

namespace {

constexpr mode_t kPrivate = 0700;
// Tries before giving up on a folder that keeps changing under the look.
constexpr int kTries = 4;

// Why the entry, not opened as a private folder, will not be one; 0 when it may be once made or
// opened to its owner again.
int Unusable(int parent, const std::string& name, int opening) {
    struct stat st;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode))
        return kLinkNotFolder;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != geteuid())
        return kNotOwned;
    // The user's own, closed even to the user (made under a umask that takes every bit).
    if (opening == EACCES && fchmodat(parent, name.c_str(), kPrivate, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    return opening;
}

// The parent of `path` and the name in it.
std::pair<std::string, std::string> SplitLast(std::string path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

CDescriptor OpenFolderMaking(const std::string& path, int& error) {
    CDescriptor folder(open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    error = folder.IsOpen() ? 0 : errno;
    for (const std::string& name : PathNames(path)) {
        if (error != 0)
            break;
        int next = openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            if (mkdirat(folder.Get(), name.c_str(), kPrivate) == 0)
                (void)fchmodat(folder.Get(), name.c_str(), kPrivate, AT_SYMLINK_NOFOLLOW);
            else if (errno != EEXIST)
                error = errno;
            next = openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (next < 0 && error == 0)
            error = errno;
        folder = CDescriptor(next);
    }
    return error == 0 ? std::move(folder) : CDescriptor(-1);
}

CDescriptor OpenPrivateFolderPath(const std::string& path, int& error) {
    const auto [parentPath, name] = SplitLast(path);
    const CDescriptor parent = OpenFolderMaking(parentPath, error);
    return parent.IsOpen() ? OpenPrivateFolder(parent.Get(), name, error) : CDescriptor(-1);
}

CDescriptor OpenPrivateFolder(int parent, const std::string& name, int& error) {
    error = EBUSY;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        CDescriptor folder(
            openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen()) {
            const int opening = errno;
            if (const int refusal = Unusable(parent, name, opening)) {
                error = refusal;
                return CDescriptor(-1);
            }
            if (opening == ENOENT && mkdirat(parent, name.c_str(), kPrivate) != 0 &&
                errno != EEXIST) {
                error = errno;
                return CDescriptor(-1);
            }
            continue;
        }
        struct stat st;
        if (fstat(folder.Get(), &st) != 0) {
            error = errno;
            return CDescriptor(-1);
        }
        error = !S_ISDIR(st.st_mode) ? ENOTDIR : st.st_uid != geteuid() ? int(kNotOwned) : 0;
        if (error == 0 && (st.st_mode & 07777) != kPrivate && fchmod(folder.Get(), kPrivate) != 0)
            error = errno;
        if (error != 0)
            return CDescriptor(-1);
        return folder;
    }
    return CDescriptor(-1);
}

std::vector<std::string> FolderNames(int folder) {
    std::vector<std::string> names;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return names;
    DIR* dir = fdopendir(listed);
    if (dir == nullptr) {
        close(listed);
        return names;
    }
    while (const dirent* entry = readdir(dir))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    struct stat st;
    if (fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

bool NamesHeld(int parent, const std::string& name, int held) {
    struct stat named, open;
    return fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(held, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
