/*
 * Turns an SDL key symbol into a key code, a typed character or a key location. The three
 * functions take the same symbol but don't call one another and keep no state, so they can be used
 * in any order. Symbols that run in sequence are translated by their offset from the first one;
 * the rest go through a table or a switch. A symbol that matches nothing gives 0, which as a
 * location is LOCATION_STANDARD.
 */
#include "platform/Keyboard.h"

#include <SDL.h>

namespace platform {

namespace {

// Several symbols may share one code, as both shift keys do; keyLocationFromSdl is what tells such
// a pair apart.
struct KeyPair {
    SDL_Keycode sdl;
    int code;
};

// Keys whose code is not a plain function of the symbol's value.
constexpr KeyPair kFixedKeys[] = {
    {SDLK_BACKSPACE, Keyboard::BACKSPACE},
    {SDLK_TAB, Keyboard::TAB},
    {SDLK_RETURN, Keyboard::ENTER},
    {SDLK_RETURN2, Keyboard::ENTER},
    {SDLK_LGUI, Keyboard::COMMAND},
    {SDLK_RGUI, Keyboard::COMMAND},
    {SDLK_LSHIFT, Keyboard::SHIFT},
    {SDLK_RSHIFT, Keyboard::SHIFT},
    {SDLK_LCTRL, Keyboard::CONTROL},
    {SDLK_RCTRL, Keyboard::CONTROL},
    {SDLK_LALT, Keyboard::ALTERNATE},
    {SDLK_RALT, Keyboard::ALTERNATE},
    {SDLK_CAPSLOCK, Keyboard::CAPS_LOCK},
    {SDLK_ESCAPE, Keyboard::ESCAPE},
    {SDLK_SPACE, Keyboard::SPACE},
    {SDLK_PAGEUP, Keyboard::PAGE_UP},
    {SDLK_PAGEDOWN, Keyboard::PAGE_DOWN},
    {SDLK_END, Keyboard::END},
    {SDLK_HOME, Keyboard::HOME},
    {SDLK_LEFT, Keyboard::LEFT},
    {SDLK_UP, Keyboard::UP},
    {SDLK_RIGHT, Keyboard::RIGHT},
    {SDLK_DOWN, Keyboard::DOWN},
    {SDLK_INSERT, Keyboard::INSERT},
    {SDLK_DELETE, Keyboard::DELETE},
    {SDLK_KP_MULTIPLY, Keyboard::NUMPAD_MULTIPLY},
    {SDLK_KP_PLUS, Keyboard::NUMPAD_ADD},
    {SDLK_KP_ENTER, Keyboard::NUMPAD_ENTER},
    {SDLK_KP_MINUS, Keyboard::NUMPAD_SUBTRACT},
    {SDLK_KP_PERIOD, Keyboard::NUMPAD_DECIMAL},
    {SDLK_KP_DIVIDE, Keyboard::NUMPAD_DIVIDE},
    {SDLK_NUMLOCKCLEAR, Keyboard::NUM_LOCK},
    {SDLK_SCROLLLOCK, Keyboard::SCROLL_LOCK},
    {SDLK_SEMICOLON, Keyboard::SEMICOLON},
    {SDLK_EQUALS, Keyboard::EQUAL},
    {SDLK_COMMA, Keyboard::COMMA},
    {SDLK_MINUS, Keyboard::MINUS},
    {SDLK_PERIOD, Keyboard::PERIOD},
    {SDLK_SLASH, Keyboard::SLASH},
    {SDLK_BACKQUOTE, Keyboard::BACKQUOTE},
    {SDLK_LEFTBRACKET, Keyboard::LEFTBRACKET},
    {SDLK_BACKSLASH, Keyboard::BACKSLASH},
    {SDLK_RIGHTBRACKET, Keyboard::RIGHTBRACKET},
    {SDLK_QUOTE, Keyboard::QUOTE},
};

// The upper row of a US keyboard, for the characters typed with shift.
char shiftedUs(char c) {
    // Characters without a shifted partner here, such as the space, come back unchanged. Letters
    // never get this far, as the caller handles them first.
    switch (c) {
    case '1': return '!';
    case '2': return '@';
    case '3': return '#';
    case '4': return '$';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '(';
    case '0': return ')';
    case '-': return '_';
    case '=': return '+';
    case '[': return '{';
    case ']': return '}';
    case '\\': return '|';
    case ';': return ':';
    case '\'': return '"';
    case ',': return '<';
    case '.': return '>';
    case '/': return '?';
    case '`': return '~';
    default: return c;
    }
}

} // namespace

// SDL's letter symbols are the lower-case characters while the key codes are the capitals, so
// SDLK_c gives 65 + 2 = 67, whether or not shift is held.
int Keyboard::keyCodeFromSdl(int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return A + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return NUMBER_0 + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return NUMPAD_0 + 1 + (sdlKey - SDLK_KP_1);
    // SDL numbers the keypad's 0 after its 9, so it can't join the offset calculation above.
    if (sdlKey == SDLK_KP_0)
        return NUMPAD_0;
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return F1 + (sdlKey - SDLK_F1);
    // SDL's symbols for F13 to F15 don't follow on from F12, hence a second range: F13 gives 112 +
    // 12 + 0 = 124.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15)
        return F1 + 12 + (sdlKey - SDLK_F13);
    for (const KeyPair& k : kFixedKeys)
        if (k.sdl == sdlKey)
            return k.code;
    return 0;
}

// The switch must come first for Delete and the keypad keys, whose characters don't follow from
// the symbol's value alone.
int Keyboard::charCodeFromSdl(int32_t sdlKey, bool shift, bool capsLock, bool numLock) {
    switch (sdlKey) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    case SDLK_DELETE: return 127;
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_PERIOD: return numLock ? '.' : 0;
    case SDLK_KP_0: return numLock ? '0' : 0;
    default: break;
    }
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return numLock ? '1' + (sdlKey - SDLK_KP_1) : 0;
    // Shift and caps lock cancel each other out: with both on, SDLK_a gives 'a', with just one of
    // them 'A'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return (shift != capsLock) ? 'A' + (sdlKey - SDLK_a) : sdlKey;
    if (sdlKey >= 32 && sdlKey < 127)
        return shift ? shiftedUs(static_cast<char>(sdlKey)) : sdlKey;
    // Keys of other layouts carry their character as the symbol itself;
    // symbols made from scan codes type nothing.
    if (sdlKey > 127 && (sdlKey & SDLK_SCANCODE_MASK) == 0)
        return sdlKey;
    return 0;
}

int Keyboard::keyLocationFromSdl(int32_t sdlKey) {
    switch (sdlKey) {
    case SDLK_LSHIFT:
    case SDLK_LCTRL:
    case SDLK_LALT:
    case SDLK_LGUI: return LOCATION_LEFT;
    case SDLK_RSHIFT:
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_RGUI: return LOCATION_RIGHT;
    default: break;
    }
    // Keypad symbols are made from their scan codes.
    if ((sdlKey & SDLK_SCANCODE_MASK) != 0) {
        const int sc = sdlKey & ~SDLK_SCANCODE_MASK;
        // The range runs from the keypad's divide key through its operators, Enter and digits to
        // the period. Num lock's scan code lies just before it, so that key counts as standard.
        if (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD)
            return LOCATION_NUM_PAD;
    }
    return LOCATION_STANDARD;
}

} // namespace platform
