#include "CMachineHistory.h"

#include <algorithm>

#include "CRunJournal.h"

void CMachineHistory::Clear() {
    pauses.clear();
    checkpoints.clear();
    gaps.clear();
    nextDue = kInterval;
    bytes = 0;
}

void CMachineHistory::NotePause(uint64_t position) {
    if (pauses.empty() || pauses.back() != position)
        pauses.push_back(position);
}

std::optional<uint64_t> CMachineHistory::StepBackTarget(bool fromPause) const {
    const size_t needed = fromPause ? 2 : 1;
    if (pauses.size() < needed)
        return std::nullopt;
    const uint64_t target = pauses[pauses.size() - needed];
    if (From(target) == nullptr)
        return std::nullopt;
    return target;
}

void CMachineHistory::WentBackTo(uint64_t position) {
    while (!pauses.empty() && pauses.back() > position)
        pauses.pop_back();
    NotePause(position);
}

bool CMachineHistory::PauseWantsCheckpoint(uint64_t position, int64_t work) const noexcept {
    const CCheckpoint* from = From(position);
    return from == nullptr || (from->position != position &&
                               (position - from->position >= kPauseDistance || work >= kPauseWork));
}

void CMachineHistory::Add(CCheckpoint checkpoint, CRunJournal& journal) {
    nextDue = checkpoint.position + kInterval;
    // A step back forgets what came after its place: so do the checkpoints taken there.
    while (!checkpoints.empty() && checkpoints.back().position >= checkpoint.position) {
        bytes -= checkpoints.back().Bytes();
        checkpoints.pop_back();
    }
    bytes += checkpoint.Bytes();
    checkpoints.push_back(std::move(checkpoint));
    KeepBudget(journal);
}

const CCheckpoint* CMachineHistory::From(uint64_t target) const noexcept {
    const auto after =
        std::upper_bound(checkpoints.begin(), checkpoints.end(), target,
                         [](uint64_t t, const CCheckpoint& c) { return t < c.position; });
    if (after == checkpoints.begin())
        return nullptr;
    const CCheckpoint& from = *std::prev(after);
    return Crosses(from.position, target) ? nullptr : &from;
}

void CMachineHistory::NoteGap(uint64_t from) {
    if (!gaps.empty() && gaps.back().to == from)
        gaps.back().to = from + 1;
    else
        gaps.push_back({from, from + 1});
}

bool CMachineHistory::Crosses(uint64_t from, uint64_t to) const noexcept {
    return std::any_of(gaps.begin(), gaps.end(),
                       [&](const CGap& gap) { return from < gap.to && gap.from < to; });
}

void CMachineHistory::KeepBudget(CRunJournal& journal) {
    while (bytes + journal.Bytes() > kBudget && !checkpoints.empty()) {
        if (checkpoints.size() > 2 && journal.Bytes() < kBudget / 2) {
            // Thinned where they stand closest: the spacing grows evenly as the run goes on.
            size_t closest = 1;
            for (size_t i = 2; i + 1 < checkpoints.size(); ++i)
                if (checkpoints[i].position - checkpoints[i - 1].position <
                    checkpoints[closest].position - checkpoints[closest - 1].position)
                    closest = i;
            bytes -= checkpoints[closest].Bytes();
            checkpoints.erase(checkpoints.begin() + std::ptrdiff_t(closest));
            continue;
        }
        // The journal itself is too long: what comes before the oldest checkpoints goes.
        bytes -= checkpoints.front().Bytes();
        checkpoints.pop_front();
        // Never what the state the machine stands in still takes on its way forward.
        CRunJournal::CCursor keep = journal.GetCursor();
        if (!checkpoints.empty()) {
            const CRunJournal::CCursor& oldest = checkpoints.front().cursor;
            keep.inputs = std::min(keep.inputs, oldest.inputs);
            keep.randoms = std::min(keep.randoms, oldest.randoms);
        }
        journal.TrimBefore(keep);
    }
    ForgetUnreachable();
}

void CMachineHistory::ForgetUnreachable() {
    // The last is where the machine stands, which stays the place the steps back count from.
    if (pauses.size() > 1)
        pauses.erase(std::remove_if(pauses.begin(), pauses.end() - 1,
                                    [&](uint64_t pause) { return From(pause) == nullptr; }),
                     pauses.end() - 1);
}
