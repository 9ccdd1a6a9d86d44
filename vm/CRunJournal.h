// What a run took from outside itself, the lines it read and the numbers "случ" gave, and how much
// it printed: the machine is deterministic but for these, so a run replayed from a checkpoint
// takes the same lines and numbers and prints nothing that was printed already. Where the run
// stands in the journal (its cursor) is part of the machine's state; what lies beyond the cursor
// was taken by a later state the machine came back from, and is taken again on the way forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

class CRunJournal {
public:
    // How far a state of the run has gone: the lines read, the numbers drawn, the output printed
    // (its bytes, and one for every new line).
    struct CCursor {
        uint64_t inputs = 0;
        uint64_t randoms = 0;
        uint64_t output = 0;
        bool operator==(const CCursor&) const = default;
    };

    // A run begins: nothing taken, nothing printed; `keeping` whether the run keeps the journal.
    void Begin(bool keeping);
    bool IsKeeping() const noexcept { return keeping; }

    // --- the worker ---
    // The line a replay reads next, or none when the run reads live.
    std::optional<std::string> ReplayedInput();
    // A line read live.
    void NoteInput(const std::string& line);
    std::optional<double> ReplayedRandom();
    void NoteRandom(double x);
    // `units` of output: false when they were printed before (a replay), true when they are to
    // be printed now.
    bool Prints(uint64_t units);

    CCursor GetCursor() const noexcept { return cursor; }
    void SetCursor(const CCursor& at) noexcept { cursor = at; }
    // How much of the output was ever printed: beyond the cursor, printed by a later state.
    uint64_t GetPrinted() const noexcept { return printed; }
    // What the kept lines and numbers take.
    size_t Bytes() const noexcept { return bytes; }
    // Whether it holds everything from the run's start.
    bool IsComplete() const noexcept { return keeping && inputBase == 0 && randomBase == 0; }
    // Drops what comes before `at`: a replay never starts before it again.
    void TrimBefore(const CCursor& at);

private:
    bool keeping = false;
    std::deque<std::string> inputs; // from the line numbered inputBase on
    uint64_t inputBase = 0;
    std::deque<double> randoms; // from the number numbered randomBase on
    uint64_t randomBase = 0;
    CCursor cursor;
    uint64_t printed = 0;
    size_t bytes = 0;
};
