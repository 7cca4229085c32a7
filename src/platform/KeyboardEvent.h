/*
 * Carries what a listener needs to know about one key press or release; the values are stored as
 * given, with no check that they agree.
 */
#pragma once

#include "platform/Event.h"

namespace platform {

// A key press or release; key codes are those of Keyboard.
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    // The character code comes before the key code here, the reverse of the fields' order; swapped
    // arguments would still compile.
    explicit KeyboardEvent(std::string eventType, bool bubbles = true, bool cancelable = false,
                           int charCode = 0, int keyCode = 0, int keyLocation = 0,
                           bool ctrlKey = false, bool altKey = false, bool shiftKey = false)
        : Event(std::move(eventType), bubbles, cancelable), keyCode(keyCode), charCode(charCode),
          ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey), keyLocation(keyLocation) {}

    int keyCode = 0;
    int charCode = 0;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    int keyLocation = 0;
};

} // namespace platform
