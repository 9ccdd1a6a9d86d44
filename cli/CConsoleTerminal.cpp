#include "CConsoleTerminal.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "text/Cp1251.h"
#include "vm/ERunTime.h"
#include "vm/RunTimeMessages.h"

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
// The most room the output's conversion keeps for the next text.
constexpr std::size_t kKeptRoom = 1 << 16;
} // namespace

CConsoleTerminal::CConsoleTerminal(std::FILE* out, int inFd, bool rawBytes)
    : out(out), inFd(inFd), inputEnded(inFd < 0), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    streams.cp1251 = rawBytes;
}

CConsoleTerminal::~CConsoleTerminal() {
    if (wakeFd >= 0)
        close(wakeFd);
}

void CConsoleTerminal::Write(std::string_view bytes) {
    if (out.Error() == 0 && !out.Write(bytes))
        Lost();
}

void CConsoleTerminal::Lost() {
    // The first failure only: nothing is written after it. Output abandoned belongs to a run
    // that is stopped already, perhaps ending by now.
    if (out.Error() != 0 && outputLost)
        outputLost();
}

void CConsoleTerminal::AppendOutput(std::string_view text) {
    if (text.empty())
        return;
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (streams.cp1251 || ascii) { // the same bytes either way: no copy
        Write(text);
    } else {
        converted.clear();
        cp1251::AppendAsUtf8(converted, text);
        Write(converted);
        if (converted.capacity() > kKeptRoom) // the room of a huge text is not kept
            std::string().swap(converted);
    }
    lineEmpty = false;
}

void CConsoleTerminal::NewOutputLine() {
    Write("\n");
    lineEmpty = true;
}

int CConsoleTerminal::FinishOutput(int status) {
    if (!lineEmpty)
        out.Write("\n"); // not through Write: the run is over, there is nothing to stop
    return out.Finish(streams, status);
}

bool CConsoleTerminal::TakeLine(std::string& line) {
    const std::size_t end = pending.find('\n', scanned);
    if (end == std::string::npos) {
        scanned = pending.size();
        if (scanned - taken > kInputLineLimit + 1) // one more: a CR may come before the LF
            ThrowRunTime(msg::kInputLineTooLong);
        return false;
    }
    std::size_t length = end - taken;
    if (length > 0 && pending[end - 1] == '\r')
        --length;
    if (length > kInputLineLimit)
        ThrowRunTime(msg::kInputLineTooLong);
    line.assign(pending, taken, length);
    taken = scanned = end + 1;
    return true;
}

void CConsoleTerminal::ReadMore() {
    pollfd fds[2] = {{inFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
        inputEnded = errno != EINTR;
        return;
    }
    if (fds[1].revents != 0) {
        uint64_t count;
        (void)!read(wakeFd, &count, sizeof count);
        return;
    }
    // The lines handed out go now, at most once per read: what remains is moved once.
    pending.erase(0, taken);
    scanned -= taken;
    taken = 0;
    const std::size_t before = pending.size();
    pending.resize(before + kReadChunk);
    const ssize_t n = read(inFd, pending.data() + before, kReadChunk);
    const int error = errno;
    pending.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0 || (n < 0 && error != EINTR && error != EAGAIN))
        inputEnded = true;
}

std::string CConsoleTerminal::WaitForInputLine(std::stop_token release) {
    // A prompt must be visible before the program waits.
    if (out.Error() == 0 && !out.Flush())
        Lost();
    std::stop_callback wake(release, [this] {
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    });
    std::string line;
    while (!TakeLine(line)) {
        if (inputEnded) {
            if (taken == pending.size())
                ThrowRunTime(msg::kInputExhausted);
            line.assign(pending, taken); // a last line without its line end
            taken = scanned = pending.size();
            if (line.size() > kInputLineLimit)
                ThrowRunTime(msg::kInputLineTooLong);
            break;
        }
        if (release.stop_requested())
            return lastLine;
        ReadMore();
    }
    lastLine = streams.FromStream(line);
    return lastLine;
}
