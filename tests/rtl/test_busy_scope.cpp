// The busy hook: the lower layers' scopes reach whatever the application installed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/rtl/BusyScope.h"

namespace {

// These tests install hooks that append a character to Calls on enter and on leave, open scopes,
// and compare the string, so both the number and the order of the calls are checked. RecordingHook
// empties Calls, installs its hook and keeps the one it replaced. Its destructor puts that one
// back, so nested recorders must end in reverse order.
std::string Calls;

// Installs a hook that writes "[" and "]" (or "(" and ")") into Calls, for one test.
struct RecordingHook {
    explicit RecordingHook(bool round = false)
    {
        Calls.clear();
        Previous = InstallBusyHook(round ? TBusyHook{[] { Calls += '('; }, [] { Calls += ')'; }}
                                         : TBusyHook{[] { Calls += '['; }, [] { Calls += ']'; }});
    }
    ~RecordingHook() { InstallBusyHook(Previous); }
    TBusyHook Previous;
};

TEST(BusyScope, EveryScopeEntersAndLeavesTheInstalledHookInNestingOrder)
{
    RecordingHook hook;
    {
        TBusyScope outer;
        {
            TBusyScope inner;
            EXPECT_EQ(Calls, "[[");
        }
        EXPECT_EQ(Calls, "[[]");
    }
    EXPECT_EQ(Calls, "[[]]");
}

TEST(BusyScope, AnExceptionPassingThroughStillLeaves)
{
    RecordingHook hook;
    // Unwinding destroys inner and then outer before the exception is caught, which gives the two
    // "]".
    EXPECT_THROW(
        {
            TBusyScope outer;
            TBusyScope inner;
            throw std::runtime_error("snapshot failed");
        },
        std::runtime_error);
    EXPECT_EQ(Calls, "[[]]");
}

TEST(BusyScope, AScopeLeavesTheHookItEnteredEvenWhenAnotherIsInstalledMeanwhile)
{
    RecordingHook square;
    {
        TBusyScope first;
        RecordingHook round(true);
        // Building round emptied Calls, so the "[" that first had recorded is put back.
        Calls = "[";
        {
            TBusyScope second;
        }
        EXPECT_EQ(Calls, "[()");
    }
    EXPECT_EQ(Calls, "[()]");
}

TEST(BusyScope, WithNoHookOrAnEmptyOneAScopeDoesNothing)
{
    const TBusyHook previous = InstallBusyHook({});
    {
        TBusyScope scope;
    }
    InstallBusyHook({nullptr, [] { Calls += '!'; }});
    Calls.clear();
    {
        TBusyScope scope;
    }
    EXPECT_EQ(Calls, "");  // no Leave without an Enter
    InstallBusyHook(previous);
}

}  // namespace
