#pragma once

#include <array>
#include <memory>
#include <vector>

namespace platform {
class Gamepad;
}

// The axis values last reported by one connected pad.
struct GamepadState {
    explicit GamepadState(std::shared_ptr<platform::Gamepad> pad) : g(std::move(pad)) {}

    std::shared_ptr<platform::Gamepad> g;
    std::array<double, 2> stickX{0, 0}; // left, right stick
    std::array<double, 2> stickY{0, 0};
    std::array<double, 2> triggers{0, 0}; // left, right
    // The game's listeners on the pad, removed when the state goes.
    std::vector<int> listeners;
};
