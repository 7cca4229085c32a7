/*
 * Gives names to the integer codes that Input's queries and key lists take, so game code can write
 * Key::SPACE instead of 32. Apart from ANY the codes lie within 0..255, the range of Input's
 * held-key table; a code outside it would never read as held. The label lookup works on the same
 * numbers and relies on some of them being consecutive.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace net::reruveruz::utils {

// Key codes as the platform's keyboard events carry them, and their display names.
struct Key {
    // Starts at -1. Input treats a negative code as any key, so a value of 0 or more would turn
    // such queries into tests for one key.
    static int32_t ANY; // any key; a variable, not a constant
    static constexpr int32_t BACKSPACE = 8;
    static constexpr int32_t TAB = 9;
    static constexpr int32_t ENTER = 13;
    static constexpr int32_t COMMAND = 15;
    static constexpr int32_t SHIFT = 16;
    static constexpr int32_t CONTROL = 17;
    static constexpr int32_t ALT = 18;
    static constexpr int32_t CAPS_LOCK = 20;
    static constexpr int32_t ESCAPE = 27;
    static constexpr int32_t SPACE = 32;
    static constexpr int32_t PAGE_UP = 33;
    static constexpr int32_t PAGE_DOWN = 34;
    static constexpr int32_t END = 35;
    static constexpr int32_t HOME = 36;
    static constexpr int32_t LEFT = 37;
    static constexpr int32_t UP = 38;
    static constexpr int32_t RIGHT = 39;
    static constexpr int32_t DOWN = 40;
    static constexpr int32_t INSERT = 45;
    static constexpr int32_t DELETE = 46;
    // The digits of the main row, equal to their ASCII characters and separate from the numpad
    // codes below.
    static constexpr int32_t DIGIT_0 = 48, DIGIT_1 = 49, DIGIT_2 = 50, DIGIT_3 = 51, DIGIT_4 = 52;
    static constexpr int32_t DIGIT_5 = 53, DIGIT_6 = 54, DIGIT_7 = 55, DIGIT_8 = 56, DIGIT_9 = 57;
    // Must stay consecutive from A to Z: name() tests the range and casts the code straight to a
    // character.
    static constexpr int32_t A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73;
    static constexpr int32_t J = 74, K = 75, L = 76, M = 77, N = 78, O = 79, P = 80, Q = 81, R = 82;
    static constexpr int32_t S = 83, T = 84, U = 85, V = 86, W = 87, X = 88, Y = 89, Z = 90;
    // name() subtracts 96 from these to get the digit, so their order matters.
    static constexpr int32_t NUMPAD_0 = 96, NUMPAD_1 = 97, NUMPAD_2 = 98, NUMPAD_3 = 99, NUMPAD_4 = 100;
    static constexpr int32_t NUMPAD_5 = 101, NUMPAD_6 = 102, NUMPAD_7 = 103, NUMPAD_8 = 104, NUMPAD_9 = 105;
    static constexpr int32_t NUMPAD_MULTIPLY = 106;
    static constexpr int32_t NUMPAD_ADD = 107;
    static constexpr int32_t NUMPAD_ENTER = 108;
    static constexpr int32_t NUMPAD_SUBTRACT = 109;
    static constexpr int32_t NUMPAD_DECIMAL = 110;
    static constexpr int32_t NUMPAD_DIVIDE = 111;
    // Consecutive up to F15, since name() derives the number from the code.
    static constexpr int32_t F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119;
    static constexpr int32_t F9 = 120, F10 = 121, F11 = 122, F12 = 123, F13 = 124, F14 = 125, F15 = 126;
    static constexpr int32_t NUM_LOCK = 144;
    static constexpr int32_t SCROLL_LOCK = 145;
    static constexpr int32_t LEFT_SQUARE_BRACKET = 219;
    static constexpr int32_t RIGHT_SQUARE_BRACKET = 221;

    // The label of a key for binding screens; none for digits, brackets and
    // codes without a name.
    static std::optional<std::string> name(int32_t code);
};

} // namespace net::reruveruz::utils
