#pragma once

#include <cstdint>

namespace platform {

// The framework's key codes, as carried by "keyDown" and "keyUp" events, and
// the translation from the window system's key symbols. The translation
// functions take SDL key symbols as plain integers so this header stays free
// of SDL.
class Keyboard {
public:
    static constexpr int BACKSPACE = 8;
    static constexpr int TAB = 9;
    static constexpr int ENTER = 13;
    static constexpr int COMMAND = 15;
    static constexpr int SHIFT = 16;
    static constexpr int CONTROL = 17;
    static constexpr int ALTERNATE = 18;
    static constexpr int CAPS_LOCK = 20;
    static constexpr int ESCAPE = 27;
    static constexpr int SPACE = 32;
    static constexpr int PAGE_UP = 33;
    static constexpr int PAGE_DOWN = 34;
    static constexpr int END = 35;
    static constexpr int HOME = 36;
    static constexpr int LEFT = 37;
    static constexpr int UP = 38;
    static constexpr int RIGHT = 39;
    static constexpr int DOWN = 40;
    static constexpr int INSERT = 45;
    static constexpr int DELETE = 46;
    static constexpr int NUMBER_0 = 48; // NUMBER_0 + n for the digit n
    static constexpr int NUMBER_9 = 57;
    static constexpr int A = 65;        // A + n for the n-th letter
    static constexpr int Z = 90;
    static constexpr int NUMPAD_0 = 96; // NUMPAD_0 + n for the keypad digit n
    static constexpr int NUMPAD_9 = 105;
    static constexpr int NUMPAD_MULTIPLY = 106;
    static constexpr int NUMPAD_ADD = 107;
    static constexpr int NUMPAD_ENTER = 108;
    static constexpr int NUMPAD_SUBTRACT = 109;
    static constexpr int NUMPAD_DECIMAL = 110;
    static constexpr int NUMPAD_DIVIDE = 111;
    static constexpr int F1 = 112;      // F1 + n - 1 for Fn, up to F15
    static constexpr int F11 = 122;
    static constexpr int F12 = 123;
    static constexpr int F15 = 126;
    static constexpr int NUM_LOCK = 144;
    static constexpr int SCROLL_LOCK = 145;
    static constexpr int SEMICOLON = 186;
    static constexpr int EQUAL = 187;
    static constexpr int COMMA = 188;
    static constexpr int MINUS = 189;
    static constexpr int PERIOD = 190;
    static constexpr int SLASH = 191;
    static constexpr int BACKQUOTE = 192;
    static constexpr int LEFTBRACKET = 219;
    static constexpr int BACKSLASH = 220;
    static constexpr int RIGHTBRACKET = 221;
    static constexpr int QUOTE = 222;

    // Where a key sits, for keys that exist twice.
    static constexpr int LOCATION_STANDARD = 0;
    static constexpr int LOCATION_LEFT = 1;
    static constexpr int LOCATION_RIGHT = 2;
    static constexpr int LOCATION_NUM_PAD = 3;

    // The key code of an SDL key symbol (SDL_Keycode); 0 for keys without one.
    static int keyCodeFromSdl(int32_t sdlKey);
    // The character the key types: shift selects the upper row of a US
    // keyboard and capital letters, caps lock flips the case of letters,
    // num lock decides whether the keypad types digits. Keys that type
    // nothing (arrows, function and modifier keys) give 0.
    static int charCodeFromSdl(int32_t sdlKey, bool shift, bool capsLock = false, bool numLock = true);
    static int keyLocationFromSdl(int32_t sdlKey);
};

} // namespace platform
