#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Event;
class Stage;
class TextField;
} // namespace platform

// A clipboard bridge for builds that cannot reach the system clipboard: an
// invisible input field over the whole stage holds the text a copy command
// should copy, and what the player pastes into it goes to a callback.
// Screens put the text they offer (the level string, the level-pack text)
// into `data` whether or not the bridge is set up. A static class.
class CopyPaste {
public:
    static inline std::string data;
    static inline platform::Stage* stage = nullptr;
    static inline std::function<void(const std::string&)> pasteFunction;
    static inline std::shared_ptr<platform::TextField> textfield;

    // Once: the hidden field on the stage and its listeners.
    static void init(platform::Stage& stage, std::function<void(const std::string&)> pasteFunction);
    // The field shows `data` again and takes the focus, ready to be copied.
    static void updateCopyPaste();
    // Hands pasted text to the callback; a platform error it raises is
    // traced, not passed on. Then as updateCopyPaste.
    static void updateFromCopyPaste(const std::string& text);
    static void onResize();
    // Forgets the field and every static (tests).
    static void reset();
};
