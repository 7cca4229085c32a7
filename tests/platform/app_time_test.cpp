/*
 * Checks timers and their clock to the exact millisecond by moving time by hand instead of waiting
 * for it. The fixture hands Time a VirtualClock and keeps a pointer to the same object, so a test
 * starts timers, moves the clock and looks at what its listeners recorded. Timers fire from within
 * advance(), while set() moves the reading alone and leaves firing to Time::runDueTimers(). The
 * last test goes without the fixture and holds the real clock to loose bounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Time.h"
#include "platform/Timer.h"

using namespace platform;

namespace {

class VirtualTime : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<VirtualClock>();
        Time::setClock(clock);
    }
    void TearDown() override {
        // Time's state is static and outlives the fixture, so a timer left running would carry
        // over into the next test.
        Time::stopAllTimers();
        Time::setClock(nullptr);
    }

    std::shared_ptr<VirtualClock> clock;
};

TEST_F(VirtualTime, ClockReadsWhatWasAdvanced) {
    EXPECT_EQ(Time::getTimer(), 0);
    clock->advance(1500);
    EXPECT_EQ(Time::getTimer(), 1500);
    clock->advance(0);
    clock->advance(-5);
    EXPECT_EQ(Time::getTimer(), 1500);
    // Far beyond 32 bits of milliseconds.
    clock->set(int64_t{1} << 40);
    EXPECT_EQ(Time::getTimer(), int64_t{1} << 40);
}

TEST_F(VirtualTime, FourMillisecondTimerFires250TimesASecondInOrder) {
    std::vector<std::pair<int, int64_t>> fired; // (timer, clock reading)
    auto fast = std::make_shared<Timer>(4);
    auto slow = std::make_shared<Timer>(10);
    fast->addEventListener(Timer::TIMER, [&](Event&) { fired.push_back({4, Time::getTimer()}); });
    slow->addEventListener(Timer::TIMER, [&](Event&) { fired.push_back({10, Time::getTimer()}); });
    fast->start();
    slow->start();

    // One call covers the whole second, yet listeners must read 4, 8, 10, 12 and so on: the clock
    // has to pause at each due time rather than jump to 1000.
    clock->advance(1000);

    int fastCount = 0, slowCount = 0;
    for (size_t i = 0; i < fired.size(); ++i) {
        const auto [which, at] = fired[i];
        if (which == 4)
            EXPECT_EQ(at, 4 * ++fastCount);
        else
            EXPECT_EQ(at, 10 * ++slowCount);
        if (i > 0) {
            EXPECT_LE(fired[i - 1].second, at);
            // At a common due time the timer started first fires first.
            if (fired[i - 1].second == at) {
                // At 20, for example, the fifth fast tick and the second slow one meet, and the
                // fast one must be recorded first.
                EXPECT_EQ(fired[i - 1].first, 4);
            }
        }
    }
    EXPECT_EQ(fastCount, 250);
    EXPECT_EQ(slowCount, 100);
    EXPECT_EQ(fast->currentCount(), 250);
}

TEST_F(VirtualTime, RepeatCountEndsWithTimerComplete) {
    auto t = std::make_shared<Timer>(5, 3);
    std::vector<std::string> events;
    t->addEventListener(Timer::TIMER, [&](Event& e) { events.push_back(e.type + "@" + std::to_string(Time::getTimer())); });
    t->addEventListener(Timer::TIMER_COMPLETE,
                        [&](Event& e) { events.push_back(e.type + "@" + std::to_string(Time::getTimer())); });
    t->start();
    clock->advance(100);
    // The third tick uses up the repeat count, so completion follows at the same reading and the
    // other 85 ms add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"timer@5", "timer@10", "timer@15", "timerComplete@15"}));
    EXPECT_FALSE(t->running());
    EXPECT_EQ(t->currentCount(), 3);

    // Starting again after completion fires nothing until the count is reset.
    t->reset();
    EXPECT_EQ(t->currentCount(), 0);
    t->start();
    clock->advance(5);
    EXPECT_EQ(t->currentCount(), 1);
}

TEST_F(VirtualTime, ListenersMayStopRestartAndDropTimers) {
    auto t = std::make_shared<Timer>(4);
    int count = 0;
    t->addEventListener(Timer::TIMER, [&](Event&) {
        // The second tick comes at 8; the 32 ms left in the same advance must stay silent.
        if (++count == 2)
            t->stop();
    });
    t->start();
    clock->advance(40);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(t->running());

    // Restarting waits a whole delay from the restart.
    t->start();
    clock->advance(3);
    EXPECT_EQ(count, 2);
    clock->advance(1);
    EXPECT_EQ(count, 3);
    t->stop();

    // A running timer whose owner lets go keeps firing until stopped.
    int orphanCount = 0;
    {
        auto orphan = std::make_shared<Timer>(10);
        // The listener reaches the timer through e.target: capturing the shared_ptr would make the
        // timer own itself and never be freed.
        orphan->addEventListener(Timer::TIMER, [&](Event& e) {
            if (++orphanCount == 3)
                static_cast<Timer*>(e.target)->stop(); // releases the last reference
        });
        orphan->start();
    }
    clock->advance(100);
    EXPECT_EQ(orphanCount, 3);

    // A timer destroyed while running is simply gone.
    {
        Timer local(2);
        local.start();
    }
    clock->advance(10);
}

TEST_F(VirtualTime, StalledTimerResumesWithoutABurst) {
    auto t = std::make_shared<Timer>(4);
    int count = 0;
    t->addEventListener(Timer::TIMER, [&](Event&) { ++count; });
    t->start();
    clock->set(1000); // a long stall
    // 250 periods fit into the stall, but one firing is due, and the next is counted from 1000,
    // not from the missed times.
    EXPECT_EQ(Time::runDueTimers(), 1);
    EXPECT_EQ(Time::msUntilNextTimer(), 4);
    clock->advance(4);
    EXPECT_EQ(count, 2);
}

TEST_F(VirtualTime, NextTimerWaitAndDelayChange) {
    EXPECT_EQ(Time::msUntilNextTimer(), -1);
    auto t = std::make_shared<Timer>(16.5);
    t->start();
    // Fractions round up, so a loop sleeping this long does not wake before the timer is due;
    // after 10 ms the remaining 6.5 reads as 7.
    EXPECT_EQ(Time::msUntilNextTimer(), 17);
    clock->advance(10);
    EXPECT_EQ(Time::msUntilNextTimer(), 7);
    t->setDelay(4); // restarts the wait from now
    EXPECT_EQ(Time::msUntilNextTimer(), 4);
    t->stop();
    EXPECT_EQ(Time::msUntilNextTimer(), -1);
}

TEST(RealTime, ClockStartsNearZeroAndAdvances) {
    Time::setClock(nullptr);
    const int64_t first = Time::getTimer();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    EXPECT_GE(Time::getTimer(), first);
}

} // namespace
