// An open file descriptor, closed when it goes.
#pragma once

#include <unistd.h>
#include <utility>

class CDescriptor {
public:
    explicit CDescriptor(int fd) : fd(fd) {}
    ~CDescriptor() {
        if (fd >= 0)
            close(fd);
    }
    CDescriptor(CDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    CDescriptor& operator=(CDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0)
                close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    // Closes now, for the error closing reports (a write that the disk refused at last).
    bool Close() {
        const int open = std::exchange(fd, -1);
        return close(open) == 0;
    }

private:
    int fd;
};
