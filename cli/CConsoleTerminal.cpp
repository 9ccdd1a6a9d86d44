/*
 * Carries a program's console traffic: output goes through stdio's buffer, while input is read in
 * blocks into `pending` and handed out a line at a time, the rest staying for the next call. A
 * wait for input flushes the output first, then polls the input together with an eventfd that a
 * stop request writes to. The output calls share `lineEmpty`, by which FinishOutput ends only a
 * line left open.
 */
#include "CConsoleTerminal.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "vm/ERunTime.h"
#include "vm/RunTimeMessages.h"

CConsoleTerminal::CConsoleTerminal(std::FILE* out, int inFd, bool rawBytes)
    : out(out), inFd(inFd), inputEnded(inFd < 0), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    streams.cp1251 = rawBytes;
}

CConsoleTerminal::~CConsoleTerminal() {
    if (wakeFd >= 0)
        close(wakeFd);
}

// One thread writes at a time, the machine's worker while the program runs and the caller after
// it: the stream's own lock would only cost, once per number a loop prints.
void CConsoleTerminal::AppendOutput(std::string_view text) {
    if (text.empty())
        return;
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (streams.cp1251 || ascii) { // the same bytes either way: no copy
        fwrite_unlocked(text.data(), 1, text.size(), out);
    } else {
        const std::string bytes = streams.ToStream(text);
        fwrite_unlocked(bytes.data(), 1, bytes.size(), out);
    }
    lineEmpty = false;
}

void CConsoleTerminal::NewOutputLine() {
    fputc_unlocked('\n', out);
    lineEmpty = true;
}

void CConsoleTerminal::FinishOutput() {
    if (!lineEmpty)
        NewOutputLine();
    std::fflush(out);
}

// With "ab\r\ncd" pending, gives "ab" and leaves "cd", which is no line until its line feed or the
// end of the input comes.
bool CConsoleTerminal::TakeLine(std::string& line) {
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    line.assign(pending, 0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string CConsoleTerminal::WaitForInputLine(std::stop_token release) {
    std::fflush(out); // a prompt must be visible before the program waits
    // If the stop was already requested, the callback runs right here. The eventfd keeps its count
    // until read, so a stop that comes between the check below and poll still wakes poll.
    std::stop_callback wake(release, [this] {
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    });
    std::string line;
    // Complete lines already read are served first, before the end of the input or a release is
    // considered.
    while (!TakeLine(line)) {
        if (inputEnded) {
            if (pending.empty())
                ThrowRunTime(msg::kInputExhausted);
            line = std::move(pending); // a last line without its line end
            pending.clear();
            break;
        }
        // A released wait returns the previous line again, or an empty one if there was none.
        if (release.stop_requested())
            return lastLine;
        pollfd fds[2] = {{inFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            inputEnded = true;
            continue;
        }
        // Reading resets the count, so that a later wait does not wake at once; the next turn of
        // the loop sees the stop.
        if (fds[1].revents != 0) {
            uint64_t count;
            (void)!read(wakeFd, &count, sizeof count);
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(inFd, buffer, sizeof buffer);
        if (n > 0)
            pending.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            inputEnded = true;
    }
    lastLine = streams.FromStream(line);
    return lastLine;
}
