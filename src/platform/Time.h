#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class Clock;
class Timer;

// The process-wide millisecond clock and the scheduler of Timer objects.
// Everything here runs on the main thread.
class Time {
public:
    // Milliseconds of the current clock; a real clock starts near 0 when the
    // program starts.
    static int64_t getTimer();

    // Replaces the clock (nullptr restores a fresh real clock). Running
    // timers keep their due times in the old clock's milliseconds, so a test
    // sets its clock before starting timers.
    static void setClock(std::shared_ptr<Clock> clock);
    static Clock& clock();

    // Fires every running timer that is due at the current reading, in due
    // order (timers due at the same moment fire in the order they started).
    // The application loop calls it once a frame; VirtualClock::advance calls
    // it at every millisecond. Returns the number of "timer" events
    // dispatched.
    static int runDueTimers();

    // Milliseconds until the earliest running timer is due (0 when one is
    // already due, -1 when none runs).
    static int64_t msUntilNextTimer();

    // The clock reading at which the first started of the running timers
    // with a delay shorter than periodMs started (or restarted its wait);
    // nothing when none runs. The application loop services such timers
    // once per frame and places its frames by it.
    static std::optional<int64_t> fastTimerStart(double periodMs);

    // Stops every running timer (each stays usable and can start again).
    // Tests call it so no timer of one test fires into the next.
    static void stopAllTimers();

private:
    friend class Timer;
    static void schedule(Timer* timer);
    static void unschedule(Timer* timer);
};

} // namespace platform
