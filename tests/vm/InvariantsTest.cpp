// KAVRO_ASSERT checks its invariant in the sanitizer and fuzz builds, and costs nothing in the
// others: there the condition is compiled and never evaluated.
#include <gtest/gtest.h>

#include "vm/Assert.h"

TEST(Invariants, AreCheckedWhereTheBuildSearchesForFaults) {
    int evaluated = 0;
    KAVRO_ASSERT(++evaluated == 1);
#ifdef KAVRO_CHECK_INVARIANTS
    EXPECT_EQ(evaluated, 1);
    EXPECT_DEATH(KAVRO_ASSERT(evaluated == 0), "invariant broken: evaluated == 0");
#else
    EXPECT_EQ(evaluated, 0);
#endif
}
