#include "PackageFolder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "CDescriptor.h"
#include "EPackage.h"
#include "FileBytes.h"
#include "FileErrorText.h"
#include "PackageLimits.h"
#include "PackageMessages.h"

namespace {

class CFolderWalk {
public:
    explicit CFolderWalk(CPackageTree& tree) : tree(tree), budget(tree) {}

    // The entries of the open folder `fd` at `prefix` ("" or "a/b/"), `depth` below the top.
    void Walk(int fd, const std::string& prefix, int depth) {
        for (const std::string& name : Names(fd, prefix)) {
            const std::string path = prefix + name;
            budget.Enter(path, depth);
            struct stat st;
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                Fail(path, errno);
            if (S_ISLNK(st.st_mode))
                throw EPackage{tree.Where(path), pkgmsg::kSymbolicLink};
            if (S_ISDIR(st.st_mode))
                EnterFolder(fd, name, path, depth);
            else if (S_ISREG(st.st_mode))
                TakeFile(fd, name, path);
            else
                throw EPackage{tree.Where(path), pkgmsg::kNotRegular};
        }
    }

private:
    [[noreturn]] void Fail(const std::string& path, int error) {
        // O_NOFOLLOW's answer to a link that took a name's place after it was looked at.
        if (error == ELOOP)
            throw EPackage{tree.Where(path), pkgmsg::kSymbolicLink};
        throw EPackage{tree.Where(path), FileErrorText(error)};
    }

    // The names in a folder, sorted, without "." and ".." and the hidden ones.
    std::vector<std::string> Names(int fd, const std::string& prefix) {
        const int copy = dup(fd); // closedir closes what fdopendir took
        DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
        if (dir == nullptr) {
            const int error = errno;
            if (copy >= 0)
                close(copy);
            Fail(prefix, error);
        }
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != ".." && !IsHiddenName(name))
                names.emplace_back(name);
            if (names.size() > package_limits::kEntries)
                break; // the budget refuses them as soon as they are entered
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    void EnterFolder(int parent, const std::string& name, const std::string& path, int depth) {
        const CDescriptor folder(
            openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen())
            Fail(path, errno);
        Walk(folder.Get(), path + "/", depth + 1);
    }

    void TakeFile(int parent, const std::string& name, const std::string& path) {
        const std::size_t limit = BytesToRead(path);
        if (limit == 0) {
            tree.AddFile(path);
            return;
        }
        const CDescriptor file(openat(parent, name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.IsOpen())
            Fail(path, errno);
        struct stat st;
        if (fstat(file.Get(), &st) != 0)
            Fail(path, errno);
        if (!S_ISREG(st.st_mode))
            throw EPackage{tree.Where(path), pkgmsg::kNotRegular};
        if (static_cast<std::size_t>(st.st_size) > limit)
            throw EPackage{tree.Where(path), TooLargeMessage(path)};
        CFileBytes read = ReadDescriptorBytes(file.Get(), limit);
        if (read.error == kFileTooLarge)
            throw EPackage{tree.Where(path), TooLargeMessage(path)};
        if (read.error != 0)
            Fail(path, read.error);
        budget.Read(path, read.bytes.size());
        tree.AddRead(path, std::move(read.bytes));
    }

    CPackageTree& tree;
    CPackageBudget budget;
};

} // namespace

CPackageTree ReadPackageFolder(const std::string& path) {
    CPackageTree tree(path);
    // The top is the user's own choice and may be reached through a link; nothing below it is.
    const CDescriptor top(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.IsOpen())
        throw EPackage{path, FileErrorText(errno)};
    CFolderWalk(tree).Walk(top.Get(), "", 0);
    return tree;
}
