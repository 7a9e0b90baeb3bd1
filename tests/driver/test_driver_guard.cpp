// The driver's exception guard on its own: what it resumes after, what it leaves behind. On NT
// these are real structured-exception frames, built at the same optimisation as Kvo.sys.
#include "driver/KvoKernel.h"

#include <gtest/gtest.h>

namespace {

// What a guarded routine did, and where it should fault.
struct Probe {
    volatile const ULONG* Target = nullptr;  // read by the routine; a bad address faults
    int Depth = 0;                           // calls to go down before the read
    bool Raise = false;                      // raise through the kernel instead of reading
    ULONG Read = 0;
    bool PassedTheRead = false;
};

__attribute__((noinline)) void ReadAtDepth(Probe& probe, int depth)
{
    if (depth > 0) {
        ReadAtDepth(probe, depth - 1);
        __asm__ __volatile__("" : : : "memory");  // keeps the recursion a real call chain
        return;
    }
    if (probe.Raise) ExRaiseAccessViolation();
    probe.Read = *probe.Target;
    probe.PassedTheRead = true;
}

VOID NTAPI ReadGuarded(PVOID Context)
{
    Probe& probe = *(Probe*)Context;
    ReadAtDepth(probe, probe.Depth);
}

struct GuardCase {
    const char* Name;
    bool BadAddress;
    bool Raise;
    int Depth;
    BOOLEAN Returned;
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, ResumesAfterTheCallWhenTheRoutineFaults)
{
    const GuardCase& c = GetParam();
    const ULONG good = 0x5EC0DE;
    Probe probe;
    probe.Target = c.BadAddress ? (const ULONG*)(ULONG_PTR)0x10 : &good;
    probe.Raise = c.Raise;
    probe.Depth = c.Depth;

    EXPECT_EQ(KvoCallGuarded(ReadGuarded, &probe), c.Returned);
    EXPECT_EQ(probe.PassedTheRead, c.Returned == TRUE);
    EXPECT_EQ(probe.Read, c.Returned ? good : 0u);

    // The guard is gone either way: a second guarded call behaves the same.
    Probe again;
    again.Target = &good;
    EXPECT_TRUE(KvoCallGuarded(ReadGuarded, &again));
    EXPECT_EQ(again.Read, good);
}

INSTANTIATE_TEST_SUITE_P(Routines, Guard,
                         ::testing::Values(GuardCase{"Returns", false, false, 0, TRUE},
                                           GuardCase{"ReadsANullPage", true, false, 0, FALSE},
                                           GuardCase{"FaultsTenCallsDown", true, false, 10, FALSE},
                                           GuardCase{"KernelRaises", false, true, 3, FALSE}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A routine that guards a faulting call of its own and then goes on.
struct Nested {
    Probe Inner;
    BOOLEAN InnerReturned = TRUE;
    bool OuterFinished = false;
};

VOID NTAPI OuterRoutine(PVOID Context)
{
    Nested& nested = *(Nested*)Context;
    nested.InnerReturned = KvoCallGuarded(ReadGuarded, &nested.Inner);
    nested.OuterFinished = true;
}

TEST(GuardNesting, AnInnerGuardCatchesItsOwnFaultAndTheOuterRoutineGoesOn)
{
    Nested nested;
    nested.Inner.Target = (const ULONG*)(ULONG_PTR)0x10;
    nested.Inner.Depth = 2;
    EXPECT_TRUE(KvoCallGuarded(OuterRoutine, &nested));
    EXPECT_FALSE(nested.InnerReturned);
    EXPECT_FALSE(nested.Inner.PassedTheRead);
    EXPECT_TRUE(nested.OuterFinished);
}

}  // namespace
