#include "CProgramTerminal.h"

namespace {
std::atomic<uint64_t> waitsBegun{0};
} // namespace

void CProgramTerminal::AppendOutput(std::string_view text) {
    terminal.AppendOutput(text);
    Wrote();
}

void CProgramTerminal::NewOutputLine() {
    terminal.NewOutputLine();
    Wrote();
}

std::string CProgramTerminal::WaitForInputLine(std::stop_token release) {
    // However the wait ends, by a line, a release or an error, it is over.
    struct CWaitEnd {
        CProgramTerminal& port;
        ~CWaitEnd() {
            port.waitOrder.store(0);
            port.Tell();
        }
    };
    waitOrder.store(++waitsBegun);
    beganWaiting.store(true);
    Tell();
    const CWaitEnd end{*this};
    return terminal.WaitForInputLine(std::move(release));
}
