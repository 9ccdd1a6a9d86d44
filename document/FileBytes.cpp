#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CDescriptor.h"
#include "FileErrorText.h"

namespace {

// Appends what `fd` holds to `bytes` up to its end, or until it holds more than `limit`; 0, the
// errno value or kFileTooLarge.
int ReadUpTo(int fd, std::size_t limit, std::string& bytes) {
    char chunk[1 << 16];
    for (;;) {
        // One byte beyond the limit is asked for, to tell a full file from a larger one: with
        // limit 10 and 10 bytes held, room is 1. It never reaches 0, which would make read look
        // like the end.
        const std::size_t room = std::min(sizeof chunk, limit + 1 - bytes.size());
        const ssize_t n = read(fd, chunk, room);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
            if (bytes.size() > limit)
                return kFileTooLarge;
        } else if (n == 0) {
            return 0;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0}; // a descriptor left non-blocking by whoever passed it
            (void)poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

int Refusal(const struct stat& st, std::size_t limit) {
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return kNotRegularFile;
    if (static_cast<std::size_t>(st.st_size) > limit)
        return kFileTooLarge;
    return 0;
}

CFileBytes Failed(int error) {
    CFileBytes failed;
    failed.error = error;
    return failed;
}

// The whole of what `file` opened, when it may be read.
CFileBytes ReadOpened(const CDescriptor& file, std::size_t limit) {
    if (!file.IsOpen())
        return Failed(errno);
    struct stat st;
    if (fstat(file.Get(), &st) != 0)
        return Failed(errno);
    if (const int refusal = Refusal(st, limit))
        return Failed(refusal);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size)); // it may still grow or shrink
    if (const int error = ReadUpTo(file.Get(), limit, bytes))
        return Failed(error);
    return {std::move(bytes), 0};
}

} // namespace

CFileBytes ReadFileBytes(const std::string& path, std::size_t limit) {
    return ReadOpened(CDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
                      limit);
}

CFileBytes ReadFileBytesAt(int folder, const std::string& name, std::size_t limit) {
    return ReadOpened(
        CDescriptor(openat(folder, name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
        limit);
}

CFileBytes ReadDescriptorBytes(int fd, std::size_t limit) {
    std::string bytes;
    if (const int error = ReadUpTo(fd, limit, bytes))
        return Failed(error);
    return {std::move(bytes), 0};
}
