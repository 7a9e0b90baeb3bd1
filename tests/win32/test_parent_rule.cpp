// NT's half of the parent rule: creation times have 100 ns resolution and ids are reused while
// a stale parent id stays, so only a process created strictly earlier is the parent.
#include <gtest/gtest.h>

#include "program/sysinfo/InfoRecords.h"

TEST(ParentRule, OnlyAParentCreatedStrictlyEarlierIsAccepted)
{
    constexpr LONGLONG kTick = 100000;  // 10 ms in 100 ns units
    struct Case {
        LONGLONG parent, child;
        bool accepted;
    } cases[] = {
        {100 * kTick, 200 * kTick, true},          {300 * kTick + 2, 300 * kTick + 3, true},
        {300 * kTick + 7, 300 * kTick + 3, false},  // the same 10 ms, but later
        {300 * kTick, 300 * kTick, false},         {400 * kTick, 300 * kTick, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParentStartedFirst(c.parent, c.child), c.accepted) << c.parent << " " << c.child;
}
