#pragma once

#include <cstdint>

namespace net::reruveruz::utils {

// The mouse position over the screen, in screen pixels, as the game stores
// it. The game's input code owns the value and writes it (from Screen.mouseX
// and Screen.mouseY); the engine only reads it, through Input.mouseX/Y and
// World.mouseX/Y. The storage lives here so the engine needs no game code:
// the game's own names for the two values are references to these.
struct MousePosition {
    static int32_t x;
    static int32_t y;
};

} // namespace net::reruveruz::utils
