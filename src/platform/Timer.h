#pragma once

#include <cstdint>
#include <memory>

#include "platform/EventDispatcher.h"

namespace platform {

// A repeating timer on the millisecond clock of Time. It dispatches "timer"
// each time its delay has passed and, when a repeat count is set, one
// "timerComplete" after the last "timer". Events are dispatched from
// Time::runDueTimers on the main thread.
//
// A running timer is kept alive by the scheduler when it is held by a
// shared_ptr, so a started timer keeps firing even if its owner lets go of it.
class Timer : public EventDispatcher {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    // delayMs below 1 is scheduled as 1 ms; repeatCount 0 means no limit.
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start();
    void stop();
    // Stops and sets currentCount back to 0.
    void reset();

    bool running() const { return running_; }
    int currentCount() const { return currentCount_; }
    double delay() const { return delay_; }
    // Changing the delay of a running timer restarts its wait from now.
    void setDelay(double delayMs);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int count);

private:
    friend class Time;
    double step() const;
    // Dispatches one "timer" (and "timerComplete" when the count is reached).
    void fire(int64_t now);

    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    bool running_ = false;
    double nextDue_ = 0;     // clock reading at which the next "timer" is due
    int64_t startedAt_ = 0;  // clock reading when the current wait began (start or delay change)
    uint64_t startOrder_ = 0; // ties between timers due at once go by start order
};

} // namespace platform
