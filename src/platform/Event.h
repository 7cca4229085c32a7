#pragma once

#include <string>

namespace platform {

class EventDispatcher;

// An event travelling through EventDispatcher::dispatchEvent. Display
// objects receive it in three phases: capture (from the stage down to the
// target's parent), at the target, and bubbling back up when `bubbles`.
class Event {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    static constexpr int CAPTURING_PHASE = 1;
    static constexpr int AT_TARGET = 2;
    static constexpr int BUBBLING_PHASE = 3;

    explicit Event(std::string eventType, bool bubbles = false, bool cancelable = false)
        : type(std::move(eventType)), bubbles(bubbles), cancelable(cancelable) {}
    virtual ~Event() = default;

    std::string type;
    bool bubbles = false;
    bool cancelable = false;
    int eventPhase = 0;
    EventDispatcher* target = nullptr;
    EventDispatcher* currentTarget = nullptr;

    // No further dispatcher receives the event; the current one finishes its listeners.
    void stopPropagation() { stopped_ = true; }
    // No further listener at all receives the event.
    void stopImmediatePropagation() { stopped_ = true; stoppedNow_ = true; }
    void preventDefault() { if (cancelable) prevented_ = true; }
    bool isDefaultPrevented() const { return prevented_; }

    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedNow_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    bool stoppedNow_ = false;
    bool prevented_ = false;
};

} // namespace platform
