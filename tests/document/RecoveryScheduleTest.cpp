// When a changed text is written for recovery: after a pause in its changes, and while they go
// on, at the latest some seconds after the first one not yet written.
#include <gtest/gtest.h>

#include <vector>

#include "document/CRecoverySchedule.h"

namespace {

using std::chrono::milliseconds;

struct CScheduleCase {
    const char* what;
    std::vector<int> changes; // milliseconds from the start, in order
    int asked;                // when the schedule is asked
    bool due;
};

const CScheduleCase kCases[] = {
    {"nothing changed", {}, 60000, false},
    {"just changed", {0}, 0, false},
    {"a pause not long enough", {0}, 1999, false},
    {"a pause of two seconds", {0}, 2000, true},
    {"the pause counts from the last change", {0, 1500}, 3000, false},
    {"and ends two seconds after it", {0, 1500}, 3500, true},
    {"typing on for nine seconds",
     {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000},
     9999,
     false},
    {"typing on for ten seconds",
     {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000},
     10000,
     true},
};

TEST(RecoverySchedule, WritesAfterAPauseOrAfterTenSecondsOfChanges) {
    for (const CScheduleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const CRecoverySchedule::Clock::time_point start{};
        CRecoverySchedule schedule;
        for (const int at : c.changes)
            schedule.Changed(start + milliseconds(at));
        EXPECT_EQ(schedule.IsDue(start + milliseconds(c.asked)), c.due);
        EXPECT_EQ(schedule.IsPending(), !c.changes.empty());
    }
}

// Once written, the ten seconds count again from the next change.
TEST(RecoverySchedule, AWriteStartsAfresh) {
    const CRecoverySchedule::Clock::time_point start{};
    CRecoverySchedule schedule;
    schedule.Changed(start);
    schedule.Changed(start + milliseconds(9000));
    schedule.Done();
    EXPECT_FALSE(schedule.IsDue(start + milliseconds(60000)));
    schedule.Changed(start + milliseconds(10000));
    schedule.Changed(start + milliseconds(11000));
    EXPECT_FALSE(schedule.IsDue(start + milliseconds(12000)));
    EXPECT_TRUE(schedule.IsDue(start + milliseconds(13000)));
}

} // namespace
