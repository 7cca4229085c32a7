#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Event;
}

namespace net::reruveruz::utils {

// Keyboard and mouse state, polled once per update. Events accumulate
// between updates; the engine calls update() after every update step, so a
// press or a release is reported in exactly one update.
struct Input {
    using KeyList = std::vector<int32_t>;

    static std::string keyString; // recently typed text (UTF-8)
    static int32_t lastKey;
    static int32_t lastKeyCharCode;
    // null leaves the platform cursor alone; "hide" hides it; anything else
    // is a cursor name to show.
    static std::optional<std::string> mouseCursor;
    static bool mouseDown;
    static bool mouseUp;
    static bool mousePressed;
    static bool mouseReleased;
    static bool mouseWheel;
    static constexpr int32_t KEYSTRING_MAX = 100;

    // ---- Keys ----
    // Stores the list object itself under the name (no copy).
    static void define(const std::string& name, std::shared_ptr<KeyList> keys);
    static void define(const std::string& name, KeyList keys) {
        define(name, std::make_shared<KeyList>(std::move(keys)));
    }
    static std::shared_ptr<KeyList> keys(const std::string& name);
    // A negative code stands for any key.
    static bool check(int32_t code);
    static bool check(const std::string& name);
    static bool pressed(int32_t code);
    static bool pressed(const std::string& name);
    static bool released(int32_t code);
    static bool released(const std::string& name);
    // Forgets held, pressed and released keys (named inputs, text and mouse stay).
    static void clear();

    // ---- Mouse ----
    // The game's stored mouse position over the screen.
    static int32_t get_mouseX();
    static int32_t get_mouseY();
    // The stage's mouse position, rounded.
    static int32_t get_mouseFlashX();
    static int32_t get_mouseFlashY();
    // Read once: the delta of the latest wheel event, then 0.
    static int32_t get_mouseWheelDelta();

    // ---- Driving ----
    // Attaches the stage listeners once a stage exists.
    static void enable();
    static void update();
    static void onKeyDown(platform::Event& event);
    static void onKeyUp(platform::Event& event);
    static void onMouseDown(platform::Event& event);
    static void onMouseUp(platform::Event& event);
    static void onMouseWheel(platform::Event& event);
    static void onMouseMove(platform::Event& event);

    // Engine internals.
    static bool _enabled;
    static std::array<bool, 256> _key;
    static int32_t _keyNum;
    static std::vector<int32_t> _press;
    static std::vector<int32_t> _release;
    static int32_t _pressNum;
    static int32_t _releaseNum;
    static std::map<std::string, std::shared_ptr<KeyList>> _control;
    static int32_t _mouseWheelDelta;
    static bool _mouseVisible;
    static int _mouseMoveListener;

private:
    static bool matches(const std::vector<int32_t>& list, int32_t count, int32_t code);
};

} // namespace net::reruveruz::utils
