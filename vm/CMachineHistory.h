// Where a run has been, for stepping back: the places it paused at, where a step back goes, and
// checkpoints of the machine to replay from. A place is a position, the number of commands the
// run has executed; the native code does not count them, so a stretch it ran is a gap, which no
// replay crosses. The checkpoints and the run's journal together stay within a budget: the
// checkpoints are thinned out, the oldest ones going last, and when even so the journal does not
// fit, what lies before the oldest checkpoint is given up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "CCheckpoint.h"

class CRunJournal;

class CMachineHistory {
public:
    // The memory the checkpoints and the journal may take.
    static constexpr size_t kBudget = size_t{64} << 20;
    // Commands between checkpoints while the program runs: a replay from one is a few hundredths
    // of a second on the run loop.
    static constexpr uint64_t kInterval = uint64_t{1} << 24;
    // A pause this near the last checkpoint takes none: the replay from it is quick; unless the
    // machine worked this long since, on commands that cost more than most (making arrays).
    static constexpr uint64_t kPauseDistance = uint64_t{1} << 20;
    static constexpr int64_t kPauseWork = 10'000'000; // nanoseconds
    // One checkpoint takes at most this share of the budget.
    static constexpr size_t kLargestCheckpoint = kBudget / 4;

    // A new run: nothing kept.
    void Clear();

    // --- the places a step back goes to ---
    // The machine came to rest at `position` (a pause, or the start of the run).
    void NotePause(uint64_t position);
    // Where a step back goes: from a pause, to the pause before it (which it leaves on top);
    // after the run ended, to its last pause. None when there is none the checkpoints reach.
    std::optional<uint64_t> StepBackTarget(bool fromPause) const;
    // The step back went to `position`: the pauses after it are forgotten, and it is the last.
    void WentBackTo(uint64_t position);
    const std::vector<uint64_t>& Pauses() const noexcept { return pauses; }

    // --- checkpoints ---
    bool CheckpointDue(uint64_t position) const noexcept { return position >= nextDue; }
    uint64_t NextDue() const noexcept { return nextDue; }
    // Whether a pause at `position` should take a checkpoint, after `work` nanoseconds of the
    // worker's since the last one.
    bool PauseWantsCheckpoint(uint64_t position, int64_t work) const noexcept;
    // Keeps `checkpoint`, then keeps the budget with `journal`'s bytes.
    void Add(CCheckpoint checkpoint, CRunJournal& journal);
    // No checkpoint could be taken at `position`: the next one is due a stretch later.
    void Missed(uint64_t position) noexcept { nextDue = position + kInterval; }
    // The newest checkpoint a replay to `target` starts from: at or before it, with no gap
    // between; none when there is none.
    const CCheckpoint* From(uint64_t target) const noexcept;
    // The native code ran from `from`; the run stands at `from + 1` now, whatever it executed.
    void NoteGap(uint64_t from);
    size_t Bytes() const noexcept { return bytes; }
    size_t CheckpointCount() const noexcept { return checkpoints.size(); }

private:
    struct CGap {
        uint64_t from;
        uint64_t to; // the positions after `from` up to `to` cannot be replayed to
    };
    bool Crosses(uint64_t from, uint64_t to) const noexcept;
    void KeepBudget(CRunJournal& journal);
    // The pauses before the oldest checkpoint no replay reaches any more.
    void ForgetUnreachable();

    std::vector<uint64_t> pauses;
    std::deque<CCheckpoint> checkpoints; // by position
    std::vector<CGap> gaps;
    uint64_t nextDue = kInterval;
    size_t bytes = 0;
};
