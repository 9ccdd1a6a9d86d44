#include "CPerfMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "text/Cp1251.h"

namespace native {

namespace {

std::mutex writing;
bool emptied = false; // this process has emptied its map already

// The map, open for appending, or -1.
int OpenMap() {
    const std::string path = "/tmp/perf-" + std::to_string(getpid()) + ".map";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat s {};
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != geteuid() || s.st_nlink != 1 ||
        (!emptied && ftruncate(fd, 0) != 0)) {
        close(fd);
        return -1;
    }
    emptied = true;
    return fd;
}

} // namespace

bool PerfMapWanted() {
    const char* wanted = std::getenv("KAVRO_PERFMAP");
    return wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

void AppendPerfMap(const uint8_t* base, size_t size, const std::vector<CCodeMark>& marks,
                   const CVMCommand* code, const CDebugInfo* debug) {
    std::string text;
    for (size_t i = 0; i < marks.size(); ++i) {
        const size_t end = i + 1 < marks.size() ? marks[i + 1].offset : size;
        if (end <= marks[i].offset)
            continue;
        char place[48];
        std::snprintf(place, sizeof place, "%zx %zx ",
                      reinterpret_cast<size_t>(base + marks[i].offset), end - marks[i].offset);
        text += place;
        text += "kavro ";
        text += cp1251::ToUtf8(MarkName(marks[i], code, debug));
        text += '\n';
    }
    const std::lock_guard guard(writing);
    const int fd = OpenMap();
    if (fd < 0)
        return;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

} // namespace native
