#include "CProgramTerminal.h"

#include <algorithm>

namespace {
std::atomic<uint64_t> waitsBegun{0};
} // namespace

void CProgramTerminal::AppendOutput(std::string_view text) {
    if (placing != nullptr)
        NoteWritten(text.size(), placing->AppendOutputAt(text), false);
    else
        terminal.AppendOutput(text);
    Wrote();
}

void CProgramTerminal::NewOutputLine() {
    if (placing != nullptr)
        NoteWritten(1, placing->NewOutputLineAt(), true);
    else
        terminal.NewOutputLine();
    Wrote();
}

void CProgramTerminal::BeginRun() {
    std::lock_guard guard(placesMutex);
    written.clear();
    units = 0;
}

void CProgramTerminal::NoteWritten(uint64_t count, CTerminalPlace place, bool newLine) {
    std::lock_guard guard(placesMutex);
    // Pieces of one line one after another are one write.
    if (!newLine && !written.empty() && !written.back().newLine &&
        written.back().place.line == place.line &&
        written.back().place.column + (written.back().end - written.back().start) == place.column)
        written.back().end += count;
    else
        written.push_back({units, units + count, place, newLine});
    units += count;
    if (written.size() > kPlacesKept)
        written.pop_front();
}

std::optional<CTerminalPlace> CProgramTerminal::PlaceAfter(uint64_t at) const {
    // The first write that ends at or after the place: the one it lies in, or ends.
    const auto write = std::lower_bound(written.begin(), written.end(), at,
                                        [](const CWritten& w, uint64_t u) { return w.end < u; });
    if (write == written.end() || at < write->start)
        return std::nullopt; // beyond the writes, or before those still known
    if (at == write->start || write->newLine)
        return write->place; // the first write's beginning, or a new line's
    return CTerminalPlace{write->place.line, write->place.column + size_t(at - write->start)};
}

std::optional<CTerminalMark> CProgramTerminal::MarkFor(uint64_t at, uint64_t printed) const {
    if (at >= printed)
        return std::nullopt;
    std::lock_guard guard(placesMutex);
    const std::optional<CTerminalPlace> from = PlaceAfter(at);
    const std::optional<CTerminalPlace> to = PlaceAfter(printed);
    if (!from || !to)
        return std::nullopt;
    return CTerminalMark{*from, *to};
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
