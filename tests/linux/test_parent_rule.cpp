// Linux's half of the parent rule: start times have a resolution of one clock tick, and the
// units below a tick hold a creation serial, so a parent of the same tick is accepted.
#include <gtest/gtest.h>

#include "program/sysinfo/InfoRecords.h"

TEST(ParentRule, AParentOfTheSameTickOrEarlierIsAccepted)
{
    constexpr LONGLONG kTick = 100000;  // 100 ns units
    struct Case {
        LONGLONG parent, child;
        bool accepted;
    } cases[] = {
        {100 * kTick, 200 * kTick, true},
        {300 * kTick + 7, 300 * kTick + 3, true},  // same tick, later serial
        {300 * kTick, 300 * kTick, true},
        {301 * kTick, 300 * kTick + kTick - 1, false},
        {400 * kTick, 300 * kTick, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParentStartedFirst(c.parent, c.child), c.accepted) << c.parent << " " << c.child;
}
