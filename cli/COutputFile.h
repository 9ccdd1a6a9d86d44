// A standard stream that kavro-run writes to, through stdio's buffer, with every write and flush
// checked: output that is lost is never taken for output that was written.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <string_view>

struct CRunOptions;

class COutputFile {
public:
    explicit COutputFile(std::FILE* file) : file(file) {}

    // False once anything failed, or once the output was abandoned; nothing is written after.
    bool Write(std::string_view bytes);
    bool Flush();
    // 0, or the errno value of the first failure.
    int Error() const { return error; }

    // Gives up on a reader who takes nothing (a full pipe nobody reads): from now on nothing is
    // written, and a write waiting meanwhile, on whichever thread, is broken off. Returns once
    // no write waits. Any thread may call it.
    void Abandon();
    // The number of the write or flush in progress (they are counted from 1), 0 when none is:
    // the same number seen twice over a while is a write that waited all that while.
    uint64_t GetWriteInProgress() const { return writing.load() ? writes.load() : 0; }

    // Flushes; after a failure says so on standard error, "kavro-run: не удалось записать вывод:
    // REASON", and gives kExitOutputLost, else `status`. Abandoned output is dropped, and that
    // said, with `status` kept.
    int Finish(const CRunOptions& streams, int status);

private:
    // Marks the calling thread as the one in a write that may wait, for Abandon to break off.
    class CWriting;

    bool Failed();

    std::FILE* file;
    int error = 0;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> writing{false};
    std::atomic<uint64_t> writes{0};
    std::atomic<pthread_t> writer{};
};
