#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Timer.h"

namespace platform {

namespace {

struct Scheduled {
    Timer* timer;
    // Holds a running timer that is owned by a shared_ptr, so it keeps firing
    // after its owner lets go; empty for a timer that lives elsewhere.
    std::shared_ptr<EventDispatcher> keepAlive;
};

struct TimeState {
    std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    std::vector<Scheduled> timers;
    uint64_t nextOrder = 1;
};

// Never destroyed: timers held in static storage may unschedule themselves
// while the program exits.
TimeState& state() {
    static TimeState* s = new TimeState();
    return *s;
}

} // namespace

int64_t RealClock::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

std::tm RealClock::calendar() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    localtime_r(&now, &date);
    return date;
}

void RealClock::sleep(int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::tm VirtualClock::calendar() {
    constexpr std::time_t MILLENNIUM = 946684800; // 2000-01-01 00:00:00 UTC
    const std::time_t at = MILLENNIUM + static_cast<std::time_t>(now_ / 1000);
    std::tm date{};
    gmtime_r(&at, &date);
    return date;
}

void VirtualClock::advance(int64_t ms) {
    for (int64_t i = 0; i < ms; ++i) {
        ++now_;
        if (&Time::clock() == this)
            Time::runDueTimers();
    }
}

int64_t Time::getTimer() { return state().clock->nowMs(); }

void Time::setClock(std::shared_ptr<Clock> clock) {
    state().clock = clock ? std::move(clock) : std::make_shared<RealClock>();
}

Clock& Time::clock() { return *state().clock; }

void Time::schedule(Timer* timer) {
    auto& s = state();
    timer->startOrder_ = s.nextOrder++;
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Scheduled& e) { return e.timer == timer; });
    std::shared_ptr<EventDispatcher> keep = timer->weak_from_this().lock();
    if (it == s.timers.end())
        s.timers.push_back({timer, std::move(keep)});
    else
        it->keepAlive = std::move(keep);
}

void Time::unschedule(Timer* timer) {
    auto& s = state();
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Scheduled& e) { return e.timer == timer; });
    if (it == s.timers.end())
        return;
    // Dropping the keep-alive may destroy the timer, whose destructor calls
    // back here; take it out of the list first.
    std::shared_ptr<EventDispatcher> keep = std::move(it->keepAlive);
    s.timers.erase(it);
    keep.reset();
}

int Time::runDueTimers() {
    auto& s = state();
    const int64_t now = s.clock->nowMs();
    int fired = 0;
    // Each pass fires the earliest due timer once. A listener may start,
    // stop or delete timers, so the list is searched afresh every time.
    // A timer is fired at most once per call: one that has fallen behind
    // catches up one event per call rather than in a burst.
    std::vector<Timer*> done;
    for (;;) {
        Timer* best = nullptr;
        for (const Scheduled& e : s.timers) {
            Timer* t = e.timer;
            if (!t->running_ || t->nextDue_ > static_cast<double>(now))
                continue;
            if (std::find(done.begin(), done.end(), t) != done.end())
                continue;
            if (!best || t->nextDue_ < best->nextDue_ ||
                (t->nextDue_ == best->nextDue_ && t->startOrder_ < best->startOrder_))
                best = t;
        }
        if (!best)
            return fired;
        done.push_back(best);
        // Keep the timer alive while its listeners run: one may stop it,
        // which releases the scheduler's hold.
        std::shared_ptr<EventDispatcher> hold = best->weak_from_this().lock();
        best->fire(now);
        ++fired;
    }
}

int64_t Time::msUntilNextTimer() {
    auto& s = state();
    const int64_t now = s.clock->nowMs();
    double earliest = -1;
    for (const Scheduled& e : s.timers) {
        if (!e.timer->running_)
            continue;
        if (earliest < 0 || e.timer->nextDue_ < earliest)
            earliest = e.timer->nextDue_;
    }
    if (earliest < 0)
        return -1;
    const double wait = std::ceil(earliest) - static_cast<double>(now);
    if (!(wait < 1e15)) // an infinite delay never comes due
        return int64_t{1} << 50;
    return wait > 0 ? static_cast<int64_t>(wait) : 0;
}

std::optional<int64_t> Time::fastTimerStart(double periodMs) {
    const Timer* first = nullptr;
    for (const Scheduled& e : state().timers) {
        const Timer* t = e.timer;
        if (t->running_ && t->step() < periodMs && (!first || t->startOrder_ < first->startOrder_))
            first = t;
    }
    if (!first)
        return std::nullopt;
    return first->startedAt_;
}

void Time::stopAllTimers() {
    auto& s = state();
    // Stopping releases the keep-alive, which may destroy the timer and
    // unschedule it again: take the list first.
    std::vector<Scheduled> all = std::move(s.timers);
    s.timers.clear();
    for (Scheduled& e : all)
        e.timer->running_ = false;
    all.clear();
}

} // namespace platform
