#include "PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "FileErrorText.h"

namespace {

constexpr int kMaxNameTries = 100;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// Makes the folders of `path` that are missing, each 0700.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        (void)mkdir(path.substr(0, slash).c_str(), 0700);
    (void)mkdir(path.c_str(), 0700);
}

std::string TemporaryName(const std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(12, '0');
    for (char& c : suffix)
        c = digits[random() % 36];
    return "." + name + "." + suffix;
}

int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return data != nullptr && data[0] == '/' ? data : HomeFolder() + "/.local/share";
}

CDescriptor OpenPrivateFolder(const std::string& path, int& error) {
    MakeFolders(path);
    CDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error = folder.IsOpen() ? 0 : errno;
    struct stat st;
    if (error == 0 && fstat(folder.Get(), &st) != 0)
        error = errno;
    if (error == 0 && st.st_uid != geteuid())
        error = EACCES;
    if (error == 0 && (st.st_mode & 077) != 0 && fchmod(folder.Get(), 0700) != 0)
        error = errno;
    return error == 0 ? std::move(folder) : CDescriptor(-1);
}

int WritePrivateFile(int folder, const std::string& name, std::string_view bytes) {
    std::string temporary;
    CDescriptor file(-1);
    for (int attempt = 0; attempt < kMaxNameTries && !file.IsOpen(); ++attempt) {
        temporary = TemporaryName(name);
        file = CDescriptor(openat(folder, temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen() && errno != EEXIST)
            return errno;
    }
    if (!file.IsOpen())
        return EEXIST;
    int error = WriteAll(file.Get(), bytes);
    if (error == 0 && fsync(file.Get()) != 0)
        error = errno;
    if (error == 0 && !file.Close())
        error = errno;
    // The rename puts the new file in the name's place, whatever lay there: a link is replaced,
    // never followed.
    if (error == 0 && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    fsync(folder);
    return 0;
}

CFileBytes ReadFileAt(int folder, const std::string& name, std::size_t limit) {
    const CDescriptor file(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen())
        return {{}, errno};
    struct stat st;
    if (fstat(file.Get(), &st) != 0)
        return {{}, errno};
    if (!S_ISREG(st.st_mode))
        return {{}, kNotRegularFile};
    if (static_cast<std::size_t>(st.st_size) > limit)
        return {{}, kFileTooLarge};
    return ReadDescriptorBytes(file.Get(), limit);
}
