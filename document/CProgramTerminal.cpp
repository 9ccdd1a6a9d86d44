#include "CProgramTerminal.h"

namespace {
std::atomic<uint64_t> waitsBegun{0};
} // namespace

void CProgramTerminal::AppendOutput(std::string_view text) {
    terminal.AppendOutput(text);
    wrote.store(true);
    Tell();
}

void CProgramTerminal::NewOutputLine() {
    terminal.NewOutputLine();
    wrote.store(true);
    Tell();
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
