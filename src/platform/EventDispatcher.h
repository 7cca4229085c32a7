#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace platform {

// Holds listeners by event type and calls them. Base of every display
// object, Timer, Sound and SoundChannel. Objects deriving from it are held
// by std::shared_ptr; a dispatch keeps its dispatcher alive until it returns
// even when a listener drops the last outside reference.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Higher priority runs first; equal priorities run in the order added.
    // Capture listeners run only in the capture phase of display-list events.
    // Returns an id for removeEventListener (never 0).
    int addEventListener(const std::string& type, Listener listener, bool useCapture = false, int priority = 0);
    // Removing an unknown id does nothing. A listener removed while a
    // dispatch is running is not called by that dispatch any more.
    void removeEventListener(const std::string& type, int id);
    bool hasEventListener(const std::string& type) const;
    // True when this object or one of its ancestors listens for the type.
    bool willTrigger(const std::string& type) const;

    // Sends the event through the phases (display objects) or to this
    // dispatcher alone. Sets target and currentTarget. Returns false when
    // the default action was prevented.
    bool dispatchEvent(Event& event);

protected:
    // The next dispatcher up the display list; none for plain dispatchers.
    virtual EventDispatcher* eventParent() const { return nullptr; }
    // Called after a listener of `type` is added or the last one removed.
    virtual void listenersChanged(const std::string& type, bool any) { (void)type; (void)any; }

private:
    struct Entry {
        int id;
        Listener fn;
        bool capture;
        int priority;
        bool removed = false;
    };
    void invoke(Event& event, bool capturePhase);

    std::map<std::string, std::vector<std::shared_ptr<Entry>>> listeners_;
    int nextId_ = 1;
};

} // namespace platform
