#include "platform/Timer.h"

#include "platform/Event.h"
#include "platform/Time.h"

namespace platform {

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeatCount_(repeatCount < 0 ? 0 : repeatCount) {}

Timer::~Timer() { Time::unschedule(this); }

// A delay below one millisecond (or not a number) would fire at every
// reading without end.
double Timer::step() const { return delay_ >= 1.0 ? delay_ : 1.0; }

void Timer::start() {
    if (running_)
        return;
    running_ = true;
    startedAt_ = Time::getTimer();
    nextDue_ = static_cast<double>(startedAt_) + step();
    Time::schedule(this);
}

void Timer::stop() {
    if (!running_)
        return;
    running_ = false;
    Time::unschedule(this); // may release the last owner; touch nothing after
}

void Timer::reset() {
    currentCount_ = 0;
    stop();
}

void Timer::setDelay(double delayMs) {
    delay_ = delayMs;
    if (running_) {
        startedAt_ = Time::getTimer();
        nextDue_ = static_cast<double>(startedAt_) + step();
    }
}

void Timer::setRepeatCount(int count) {
    repeatCount_ = count < 0 ? 0 : count;
    if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_)
        stop();
}

void Timer::fire(int64_t now) {
    ++currentCount_;
    // Due times advance by whole delays so the rhythm does not drift; a timer
    // that fell behind (a stall) resumes from now instead of bursting.
    nextDue_ += step();
    if (nextDue_ <= static_cast<double>(now))
        nextDue_ = static_cast<double>(now) + step();

    Event timerEvent(TIMER);
    dispatchEvent(timerEvent);

    // A listener may have stopped, reset or restarted the timer.
    if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) {
        running_ = false;
        auto keep = weak_from_this().lock();
        Time::unschedule(this);
        Event completeEvent(TIMER_COMPLETE);
        dispatchEvent(completeEvent);
    }
}

} // namespace platform
