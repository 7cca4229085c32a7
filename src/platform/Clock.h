#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace platform {

// A source of milliseconds and of the date. The game reads time only
// through the clock that Time holds, so tests can swap in a VirtualClock and
// run whole seconds of play instantly and deterministically.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() = 0;
    // The date and time of day as the player's calendar reads them, for
    // names that say when something happened.
    virtual std::tm calendar() = 0;
    // Waits this many milliseconds; the application loop sleeps through its
    // clock so a test can run the loop itself on virtual time.
    virtual void sleep(int64_t ms) = 0;
};

// Wall time measured from the clock's construction, so readings start near 0.
class RealClock : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    int64_t nowMs() override;
    std::tm calendar() override;
    void sleep(int64_t ms) override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Time that moves only when told to.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t startMs = 0) : now_(startMs) {}
    int64_t nowMs() override { return now_; }
    // Midnight on 1 January 2000 at reading 0, moving on with the reading,
    // whatever the day and the time zone the test runs in.
    std::tm calendar() override;

    // Steps forward one millisecond at a time and, when this clock is the one
    // Time holds, fires the timers due at each step, exactly as a real run
    // would have fired them. A negative or zero step does nothing.
    void advance(int64_t ms);

    // Jumps without firing anything: the timers then catch up at the next
    // Time::runDueTimers, as they would after a stall.
    void set(int64_t ms) { now_ = ms; }

    // Moves on like set(): a sleeping loop fires nothing until it wakes and
    // services its timers itself, as it does on real time.
    void sleep(int64_t ms) override {
        if (ms > 0)
            now_ += ms;
    }

private:
    int64_t now_;
};

} // namespace platform
