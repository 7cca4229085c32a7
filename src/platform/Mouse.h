#pragma once

#include <functional>
#include <string>

namespace platform {

// The system pointer. The window layer installs the hooks that make the
// pointer change; without hooks the state is only remembered.
class Mouse {
public:
    static constexpr const char* AUTO = "auto";
    static constexpr const char* ARROW = "arrow";
    static constexpr const char* BUTTON = "button";
    static constexpr const char* HAND = "hand";
    static constexpr const char* IBEAM = "ibeam";

    static void show();
    static void hide();
    static bool visible();

    // "auto" lets the stage choose: a hand over button-mode sprites, an arrow elsewhere.
    static const std::string& cursor();
    static void setCursor(const std::string& name);
    // The shape actually shown ("arrow", "button", "hand" or "ibeam").
    static std::string effectiveCursor();

    struct Hooks {
        std::function<void(bool visible)> setVisible;
        // Receives the effective cursor name whenever it changes.
        std::function<void(const std::string& cursor)> setCursor;
    };
    static void setHooks(Hooks hooks);

    // Called by the stage: whether the pointer is over a button-mode sprite.
    static void setOverButton(bool over);
};

} // namespace platform
