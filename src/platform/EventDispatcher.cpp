/*
 * Keeps listeners by event type in priority order and runs them when an event is dispatched.
 * dispatchEvent checks the dispatcher and its eventParent chain for a listener, then fixes the
 * route and has invoke run the matching listeners at each stop. Listeners may change the lists
 * meanwhile, because invoke walks a copy and the shared entries carry a removed flag.
 */
#include "platform/EventDispatcher.h"

#include <algorithm>

namespace platform {

EventDispatcher::~EventDispatcher() = default;

int EventDispatcher::addEventListener(const std::string& type, Listener listener, bool useCapture, int priority) {
    int id = nextId_++;
    auto entry = std::make_shared<Entry>(Entry{id, std::move(listener), useCapture, priority});
    auto& list = listeners_[type];
    bool wasEmpty = list.empty();
    // Insert after every entry of the same or higher priority.
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < priority; });
    // With priorities 5, 3, 0 in the list, a new 3 goes in before the 0.
    list.insert(pos, std::move(entry));
    // Reports the first listener of a type, not later ones; the entry is already in the list when
    // the hook runs.
    if (wasEmpty) listenersChanged(type, true);
    return id;
}

void EventDispatcher::removeEventListener(const std::string& type, int id) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        // The flag outlives the erase: a running invoke still holds the entry through its copy and
        // skips it.
        if ((*e)->id == id) {
            (*e)->removed = true;
            list.erase(e);
            break;
        }
    }
    if (list.empty()) {
        listeners_.erase(it);
        listenersChanged(type, false);
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && !it->second.empty();
}

bool EventDispatcher::willTrigger(const std::string& type) const {
    for (const EventDispatcher* d = this; d; d = d->eventParent())
        if (d->hasEventListener(type)) return true;
    return false;
}

void EventDispatcher::invoke(Event& event, bool capturePhase) {
    auto it = listeners_.find(event.type);
    if (it == listeners_.end()) return;
    // A copy, so listeners may add or remove listeners while it runs.
    std::vector<std::shared_ptr<Entry>> list = it->second;
    event.currentTarget = this;
    for (const auto& e : list) {
        // Listeners added during this loop are not in the copy, so they wait for the next
        // dispatch.
        if (e->removed || e->capture != capturePhase) continue;
        e->fn(event);
        if (event.stoppedNow_) break;
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    // Display objects come and go every frame with nobody listening: such
    // an event ends here, as it would after finding no listener.
    bool heard = hasEventListener(event.type);
    for (const EventDispatcher* p = eventParent(); p && !heard; p = p->eventParent())
        heard = p->hasEventListener(event.type);
    if (!heard) {
        event.target = this;
        event.stopped_ = event.stoppedNow_ = false;
        event.currentTarget = nullptr;
        event.eventPhase = 0;
        return !event.prevented_;
    }
    // Keep every dispatcher on the path alive while listeners run.
    std::vector<std::shared_ptr<EventDispatcher>> keep;
    // For a target inside A inside B the path is A, B: capture walks it backwards (B, A), bubbling
    // forwards (A, B). Moving an object meanwhile does not change the route.
    std::vector<EventDispatcher*> path; // parents, nearest first
    // The lock is null for a dispatcher that no shared_ptr owns, which is then not kept alive.
    if (auto self = weak_from_this().lock()) keep.push_back(std::move(self));
    for (EventDispatcher* p = eventParent(); p; p = p->eventParent()) {
        path.push_back(p);
        if (auto s = p->weak_from_this().lock()) keep.push_back(std::move(s));
    }
    event.target = this;
    event.stopped_ = event.stoppedNow_ = false;

    event.eventPhase = Event::CAPTURING_PHASE;
    for (auto it = path.rbegin(); it != path.rend() && !event.stopped_; ++it) (*it)->invoke(event, true);

    if (!event.stopped_) {
        event.eventPhase = Event::AT_TARGET;
        // Passing false leaves out the target's own capture listeners.
        invoke(event, false);
    }
    if (event.bubbles) {
        event.eventPhase = Event::BUBBLING_PHASE;
        for (auto it = path.begin(); it != path.end() && !event.stopped_; ++it) (*it)->invoke(event, false);
    }
    event.currentTarget = nullptr;
    event.eventPhase = 0;
    return !event.prevented_;
}

} // namespace platform
