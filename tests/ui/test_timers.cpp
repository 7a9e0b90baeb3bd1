// Timers against the headless clock: due timers fire in order, interval 0 never fires,
// re-enabling starts the full interval anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

// Records each firing as name@time in a shared log, so one string comparison checks which timers
// fired, when and in what order. The tests create timers under a common owner, move the backend's
// clock by hand and compare the log. Time passes only through AdvanceClock, so the expected times
// are exact.
struct TimerFixture : ::testing::Test {
    THeadlessBackend backend;
    std::vector<std::string> fired;
    TTimer* Make(const std::string& name, unsigned interval, bool enabled = true)
    {
        auto* t = new TTimer(&owner);
        t->SetEnabled(enabled);
        t->SetInterval(interval);
        t->SetOnTimer([this, name](TObject*) {
            // Now() is read inside the handler, so the clock must stand at each due time during a
            // long advance, not already at its end.
            fired.push_back(name + "@" + std::to_string(backend.Now()));
        });
        return t;
    }
    // Declared last, so it is destroyed first: its timers go while the backend and the log their
    // handlers use still exist.
    TComponent owner{nullptr};
};

TEST_F(TimerFixture, DueTimersFireInOrderOfTheirDueTime)
{
    Make("slow", 500);
    Make("fast", 200);
    backend.AdvanceClock(1000);
    EXPECT_EQ(fired, (std::vector<std::string>{"fast@200", "fast@400", "slow@500", "fast@600",
                                               "fast@800", "slow@1000", "fast@1000"}));
    EXPECT_EQ(backend.Now(), 1000u);
}

TEST_F(TimerFixture, IntervalZeroNeverFiresAndNoHandlerMeansNoTimer)
{
    TTimer* zero = Make("zero", 0);
    auto* noHandler = new TTimer(&owner);
    noHandler->SetInterval(100);
    backend.AdvanceClock(10000);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(zero->Running());
    EXPECT_FALSE(noHandler->Running());
    EXPECT_EQ(backend.RunningTimerCount(), 0);
}

TEST_F(TimerFixture, DisablingStopsAndReenablingStartsTheFullIntervalAnew)
{
    TTimer* t = Make("t", 500);
    backend.AdvanceClock(400);
    t->SetEnabled(false);
    backend.AdvanceClock(400);
    EXPECT_TRUE(fired.empty());
    t->SetEnabled(true);
    // Re-enabled at 800, so the 400 ms that ran before the stop do not count and the timer is due
    // at 1300.
    EXPECT_EQ(backend.TimeLeft(t), 500);
    backend.AdvanceClock(499);
    EXPECT_TRUE(fired.empty());
    backend.AdvanceClock(1);
    EXPECT_EQ(fired, std::vector<std::string>{"t@1300"});
    // Changing the interval restarts too.
    backend.AdvanceClock(300);
    // Set at 1600, so the next firing is at 1850; the old interval would have fired at 1800.
    t->SetInterval(250);
    backend.AdvanceClock(250);
    EXPECT_EQ(fired.back(), "t@1850");
}

TEST_F(TimerFixture, AHandlerMayStopOrRestartItsTimer)
{
    auto* once = new TTimer(&owner);
    once->SetInterval(100);
    once->SetOnTimer([&](TObject* sender) {
        fired.push_back("once@" + std::to_string(backend.Now()));
        static_cast<TTimer*>(sender)->SetEnabled(false);
    });
    backend.AdvanceClock(1000);
    EXPECT_EQ(fired, std::vector<std::string>{"once@100"});

    // A one-shot delay restarted by every event, as for keyboard pauses.
    fired.clear();
    TTimer* delay = Make("delay", 500, false);
    for (int i = 0; i < 3; ++i) {
        delay->SetEnabled(false);
        delay->SetEnabled(true);
        backend.AdvanceClock(300);
    }
    // The restarts come at 1000, 1300 and 1600, each before the 500 ms are up. The clock is now at
    // 1900 and the last restart is due at 2100.
    EXPECT_TRUE(fired.empty());
    backend.AdvanceClock(200);
    EXPECT_EQ(fired, std::vector<std::string>{"delay@2100"});
}

TEST_F(TimerFixture, ADestroyedTimerNeverFiresAndErrorsAreShown)
{
    TTimer* t = Make("t", 100);
    delete t;
    auto* failing = new TTimer(&owner);
    failing->SetInterval(100);
    failing->SetOnTimer([](TObject*) { throw Exception("timer failed"); });
    backend.AdvanceClock(250);
    EXPECT_TRUE(fired.empty());
    // The firings at 100 and 200 each show a box, so an exception does not stop the timer.
    ASSERT_EQ(backend.MessageBoxes.size(), 2u);
    EXPECT_EQ(backend.MessageBoxes[0].Text, "timer failed");
    // The owner takes its timers with it.
    EXPECT_EQ(backend.RunningTimerCount(), 1);
    owner.DestroyComponents();
    EXPECT_EQ(backend.RunningTimerCount(), 0);
}

}  // namespace
