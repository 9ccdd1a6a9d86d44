// One program's way to the application's one terminal: it passes everything on, and keeps what
// the shell needs to know of this program alone — whether it waits for a line and since when
// (the terminal serves the one waiting longest), and whether it wrote or began to wait since the
// shell last looked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "vm/CTerminalInterface.h"

class CProgramTerminal : public CTerminalInterface {
public:
    // `onNews`, when given, is called on the worker thread after the program wrote (the first
    // time since TakeWrote), began to wait or stopped waiting: the shell looks then, instead of
    // polling.
    explicit CProgramTerminal(CTerminalInterface& terminal, std::function<void()> onNews = {})
        : terminal(terminal), onNews(std::move(onNews)) {}

    // --- the machine's worker thread ---
    void AppendOutput(std::string_view text) override;
    void NewOutputLine() override;
    std::string WaitForInputLine(std::stop_token release) override;

    // --- any thread ---
    bool IsWaitingForInput() const { return waitOrder.load() != 0; }
    // Grows with every wait of every program: the smallest among the waiting programs began
    // first. 0 while this one does not wait.
    uint64_t GetWaitOrder() const { return waitOrder.load(); }
    // Whether the program wrote, and whether it began to wait, since the last call of each.
    bool TakeWrote() { return wrote.exchange(false); }
    bool TakeBeganWaiting() { return beganWaiting.exchange(false); }

private:
    void Tell() const {
        if (onNews)
            onNews();
    }
    // Told once until the shell takes it: a flood of output asks for one look at a time.
    void Wrote() {
        if (!wrote.exchange(true))
            Tell();
    }

    CTerminalInterface& terminal;
    const std::function<void()> onNews;
    std::atomic<uint64_t> waitOrder{0};
    std::atomic<bool> wrote{false};
    std::atomic<bool> beganWaiting{false};
};
