// One program's way to the application's one terminal: it passes everything on, and keeps what
// the shell needs to know of this program alone — whether it waits for a line and since when
// (the terminal serves the one waiting longest), and whether it wrote or began to wait since the
// shell last looked.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "document/CTerminalHistory.h"
#include "vm/CTerminalInterface.h"

// A terminal that tells where a program's text went: the IDE's terminal document.
class CPlacingTerminal {
public:
    virtual ~CPlacingTerminal() = default;
    // The writes of CTerminalInterface, each returning where its text began.
    virtual CTerminalPlace AppendOutputAt(std::string_view text) = 0;
    // Returns the beginning of the new line.
    virtual CTerminalPlace NewOutputLineAt() = 0;
};

class CProgramTerminal : public CTerminalInterface {
public:
    // How many writes it keeps the places of: as many lines as the terminal keeps, and more.
    static constexpr size_t kPlacesKept = CTerminalHistory::kMaxLines * 2;

    // `onNews`, when given, is called on the worker thread after the program wrote (the first
    // time since TakeWrote), began to wait or stopped waiting: the shell looks then, instead of
    // polling. With `placing` (the same terminal), it keeps where the program's output went.
    explicit CProgramTerminal(CTerminalInterface& terminal, std::function<void()> onNews = {},
                              CPlacingTerminal* placing = nullptr)
        : terminal(terminal), placing(placing), onNews(std::move(onNews)) {}

    // A run begins: its output starts afresh.
    void BeginRun();
    // The mark of a program that has printed `at` of its `printed` units of output (bytes, and
    // one for each new line) in this run; none when it stands at the end, or the place of what
    // it stands at is no longer known.
    std::optional<CTerminalMark> MarkFor(uint64_t at, uint64_t printed) const;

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

    // The units of output of this run from `start` on went to `place`; a new line's is the
    // beginning of its line.
    struct CWritten {
        uint64_t start;
        uint64_t end;
        CTerminalPlace place;
        bool newLine;
    };
    void NoteWritten(uint64_t units, CTerminalPlace place, bool newLine);
    // The place after `units` of output.
    std::optional<CTerminalPlace> PlaceAfter(uint64_t units) const;

    CTerminalInterface& terminal;
    CPlacingTerminal* const placing;
    const std::function<void()> onNews;
    mutable std::mutex placesMutex; // written on the worker thread, read on the interface's
    std::deque<CWritten> written;
    uint64_t units = 0; // of output written in this run
    std::atomic<uint64_t> waitOrder{0};
    std::atomic<bool> wrote{false};
    std::atomic<bool> beganWaiting{false};
};
