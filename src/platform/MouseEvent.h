#pragma once

#include "platform/Event.h"

namespace platform {

class InteractiveObject;

// A mouse action. stageX/stageY are stage pixels; localX/localY are in the
// coordinates of the object the event was aimed at (the target).
class MouseEvent : public Event {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* CLICK = "click";
    static constexpr const char* ROLL_OVER = "rollOver";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";

    explicit MouseEvent(std::string eventType, bool bubbles = true, bool cancelable = false)
        : Event(std::move(eventType), bubbles, cancelable) {}

    double stageX = 0;
    double stageY = 0;
    double localX = 0;
    double localY = 0;
    int delta = 0;
    bool buttonDown = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    // For over/out events: the object the pointer came from or goes to.
    InteractiveObject* relatedObject = nullptr;
};

} // namespace platform
