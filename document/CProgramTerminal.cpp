#include "CProgramTerminal.h"

namespace {
std::atomic<uint64_t> waitsBegun{0};
} // namespace

void CProgramTerminal::AppendOutput(std::string_view text) {
    terminal.AppendOutput(text);
    wrote.store(true);
}

void CProgramTerminal::NewOutputLine() {
    terminal.NewOutputLine();
    wrote.store(true);
}

std::string CProgramTerminal::WaitForInputLine(std::stop_token release) {
    // However the wait ends, by a line, a release or an error, it is over.
    struct CWaitEnd {
        std::atomic<uint64_t>& order;
        ~CWaitEnd() { order.store(0); }
    };
    waitOrder.store(++waitsBegun);
    beganWaiting.store(true);
    const CWaitEnd end{waitOrder};
    return terminal.WaitForInputLine(std::move(release));
}
