#include "COutputFile.h"

#include <cerrno>
#include <csignal>
#include <stdio_ext.h>
#include <string>
#include <thread>

#include "CommandLine.h"
#include "document/FileErrorText.h"
#include "text/Cp1251.h"

namespace {
// Sent to a thread waiting in a write so that the write returns (EINTR): its handler does
// nothing and is installed without SA_RESTART.
int InterruptSignal() {
    return SIGRTMIN;
}

void Interrupted(int) {}

void InstallInterruptHandler() {
    struct sigaction action = {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(InterruptSignal(), &action, nullptr);
}
} // namespace

class COutputFile::CWriting {
public:
    explicit CWriting(COutputFile& output) : output(output) {
        output.writer.store(pthread_self());
        // Only one thread writes at a time: no read-modify-write is needed.
        output.writes.store(output.writes.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
        output.writing.store(true);
    }
    ~CWriting() { output.writing.store(false); }
    CWriting(const CWriting&) = delete;
    CWriting& operator=(const CWriting&) = delete;

private:
    COutputFile& output;
};

bool COutputFile::Failed() {
    if (abandoned.load())
        return false; // broken off on purpose: no failure of the output's
    error = errno != 0 ? errno : EIO;
    return false;
}

bool COutputFile::Write(std::string_view bytes) {
    if (error != 0)
        return false;
    const CWriting writing(*this);
    // After marking the write: either Abandon sees it and breaks it off, or it sees Abandon.
    if (abandoned.load())
        return false;
    errno = 0;
    // One thread writes at a time, the machine's worker while the program runs and the caller
    // after it: the stream's own lock would only cost, once per number a loop prints.
    if (fwrite_unlocked(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return Failed();
    return true;
}

bool COutputFile::Flush() {
    if (error != 0)
        return false;
    const CWriting writing(*this);
    if (abandoned.load())
        return false;
    errno = 0;
    if (std::fflush(file) != 0)
        return Failed();
    return true;
}

void COutputFile::Abandon() {
    if (abandoned.exchange(true))
        return;
    InstallInterruptHandler();
    // Again and again: the signal may come just before the writer enters the system's write.
    while (writing.load()) {
        pthread_kill(writer.load(), InterruptSignal());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int COutputFile::Finish(const CRunOptions& streams, int status) {
    if (Flush())
        return status;
    std::string line;
    if (abandoned.load()) {
        __fpurge(file); // what stdio still holds would wait for the reader again at the exit
        line = "kavro-run: прервано, остаток вывода отброшен: его никто не читает.\n"_cp;
    } else {
        line = "kavro-run: не удалось записать вывод: "_cp + FileErrorText(error) + '\n';
        status = kExitOutputLost;
    }
    const std::string shown = streams.ToStream(line);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    return status;
}
