// When a changed text is written for recovery: once its changes pause for a while, and while they
// go on, at the latest a while after the first change not yet written. Typing is never held up by
// a write at every key, and no more than a few seconds of it can be lost.
#pragma once

#include <chrono>

class CRecoverySchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kPause = std::chrono::seconds(2);
    static constexpr Clock::duration kLongest = std::chrono::seconds(10);

    void Changed(Clock::time_point now) {
        if (!pending)
            first = now;
        pending = true;
        last = now;
    }
    bool IsDue(Clock::time_point now) const {
        return pending && (now - last >= kPause || now - first >= kLongest);
    }
    // Written, or given up: nothing waits until the next change.
    void Done() { pending = false; }
    bool IsPending() const { return pending; }

private:
    bool pending = false;
    Clock::time_point first;
    Clock::time_point last;
};
