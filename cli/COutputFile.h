// A standard stream that kavro-run writes to, through stdio's buffer, with every write and flush
// checked: output that is lost is never taken for output that was written.
#pragma once

#include <cstdio>
#include <string_view>

struct CRunOptions;

class COutputFile {
public:
    explicit COutputFile(std::FILE* file) : file(file) {}

    // False once anything failed; nothing is written after a failure.
    bool Write(std::string_view bytes);
    bool Flush();
    // 0, or the errno value of the first failure.
    int Error() const { return error; }

    // Flushes; after a failure says so on standard error, "kavro-run: не удалось записать вывод:
    // REASON", and gives kExitOutputLost, else `status`.
    int Finish(const CRunOptions& streams, int status);

private:
    bool Failed();

    std::FILE* file;
    int error = 0;
};
