#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "shell/GamepadState.h"

namespace platform {
class DisplayObject;
class Event;
class EventDispatcher;
class Gamepad;
class Stage;
} // namespace platform

// Gamepads drive the game through synthetic key events on the stage, so
// everything that listens to the keyboard serves the pad as well. Buttons
// send the key bound to the input they drive; sticks send the arrow keys
// (with hysteresis); the triggers act as buttons 15 and 16. `active` tells
// whether the pad was the last device used, so prompts can show pad
// pictures. A static class.
class Gamepad {
public:
    static constexpr int LEFT_TRIGGER = 15;
    static constexpr int RIGHT_TRIGGER = 16;
    static constexpr double TRIGGER_THRESHOLD = 0.2;

    static inline platform::Stage* stage = nullptr;
    static inline bool active = false;
    static inline std::vector<std::shared_ptr<GamepadState>> devices;
    // Per stick (0 left, 1 right), shared by all pads.
    static inline std::array<int, 2> stickDirections{0, 0};
    static inline std::array<bool, 2> stickHigh{false, false};
    static inline std::array<bool, 2> stickFlipped{false, false};
    static inline std::array<bool, 2> stickEnabled{true, true};

    // While the key-binding screen waits for a pad button it takes every
    // button press (triggers included) through this hook, which then
    // returns true and no key is sent. Unset, or returning false, the press
    // goes on as a key.
    static inline std::function<bool(int button)> rebindButton;

    // Starts listening: the preloader's stage receives the key events.
    // `platformLabel` names the system ("Mac" turns the right stick off).
    static void init(platform::DisplayObject& preloader,
                     const std::string& platformLabel = platform::Application::platformName());
    // Stops listening and forgets every pad (tests, or a stage going away).
    static void shutdown();

    static void onGamepadConnect(const std::shared_ptr<platform::Gamepad>& gamepad);
    static void onGamepadDisconnect(const platform::Gamepad& gamepad);
    static void onButtonDown(const platform::Gamepad& gamepad, int button);
    static void onButtonUp(const platform::Gamepad& gamepad, int button);
    static void onAxisMove(const platform::Gamepad& gamepad, int axis, double value);
    static void doStick(double x, double y, int stick);
    static void doTrigger(GamepadState& state, int trigger, double value);
    static int getDirection(double x, double y, int stick);
    // The key code the button sends, -1 for none.
    static int getKeyForButton(int button);
    static void onKeyDown(platform::Event& event);
    // The picture of a button ("images/xbox/..."), empty when it has none.
    static std::string getButtonFilename(int button, bool large);

private:
    static GamepadState* stateOf(const platform::Gamepad& gamepad);
    static void press(int button);
    static void release(int button);
    static void sendKey(const char* type, int keyCode);

    // The stage, held weakly so that nothing is sent to one that went away.
    static inline std::weak_ptr<platform::EventDispatcher> stageRef_;
    static inline int connectListener_ = 0;
    static inline int keyListener_ = 0;
};
