#pragma once

#include "platform/Event.h"

namespace platform {

// The window went full screen or left it, whoever switched it: the program
// itself, or the player through the window manager.
class FullScreenEvent : public Event {
public:
    static constexpr const char* FULL_SCREEN = "fullScreen";

    explicit FullScreenEvent(std::string eventType, bool bubbles = false, bool cancelable = false,
                             bool fullScreen = false, bool interactive = false)
        : Event(std::move(eventType), bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}

    bool fullScreen = false;
    bool interactive = false;
};

} // namespace platform
