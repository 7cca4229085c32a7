/*
 * Checks the translation of SDL key codes into the framework's key codes, key locations and
 * character codes. Two tables list inputs beside expected results, and a loop passes each row to
 * static functions of the keyboard class. Modifier states are passed in as arguments, so no
 * window, real keyboard or earlier key event is involved and the rows do not depend on one
 * another.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Keyboard.h"

using platform::Keyboard;

namespace {

TEST(KeyCodes, TranslateFromSdl) {
    // Location is 0 for ordinary keys, 1 for the left and 2 for the right of a pair, and 3 for the
    // keypad. A code of 0 means the key has no translation.
    struct Case {
        SDL_Keycode sdl;
        int code;
        int location;
    };
    // Several ranges run in step with the key. Letters use their capital's ASCII value, so SDLK_a,
    // which is 97, becomes 65. Keypad digits count from 96, so 9 gives 96 + 9 = 105, and function
    // keys from 112, so F5 gives 112 + 4 = 116. Paired modifiers share one code, such as 16 for
    // both shifts, and only the location tells them apart.
    const Case cases[] = {
        {SDLK_a, 65, 0},           {SDLK_m, 77, 0},          {SDLK_z, 90, 0},
        {SDLK_0, 48, 0},           {SDLK_5, 53, 0},          {SDLK_9, 57, 0},
        {SDLK_KP_0, 96, 3},        {SDLK_KP_1, 97, 3},       {SDLK_KP_9, 105, 3},
        {SDLK_KP_MULTIPLY, 106, 3}, {SDLK_KP_PLUS, 107, 3},  {SDLK_KP_ENTER, 108, 3},
        {SDLK_KP_MINUS, 109, 3},   {SDLK_KP_PERIOD, 110, 3}, {SDLK_KP_DIVIDE, 111, 3},
        {SDLK_LEFT, 37, 0},        {SDLK_UP, 38, 0},         {SDLK_RIGHT, 39, 0},
        {SDLK_DOWN, 40, 0},        {SDLK_F1, 112, 0},        {SDLK_F5, 116, 0},
        {SDLK_F11, 122, 0},        {SDLK_F12, 123, 0},       {SDLK_F13, 124, 0},
        {SDLK_F15, 126, 0},        {SDLK_BACKQUOTE, 192, 0}, {SDLK_RETURN, 13, 0},
        {SDLK_ESCAPE, 27, 0},      {SDLK_SPACE, 32, 0},      {SDLK_BACKSPACE, 8, 0},
        {SDLK_TAB, 9, 0},          {SDLK_LSHIFT, 16, 1},     {SDLK_RSHIFT, 16, 2},
        {SDLK_LCTRL, 17, 1},       {SDLK_RCTRL, 17, 2},      {SDLK_LALT, 18, 1},
        {SDLK_RALT, 18, 2},        {SDLK_LGUI, 15, 1},       {SDLK_CAPSLOCK, 20, 0},
        {SDLK_PAGEUP, 33, 0},      {SDLK_PAGEDOWN, 34, 0},   {SDLK_END, 35, 0},
        {SDLK_HOME, 36, 0},        {SDLK_INSERT, 45, 0},     {SDLK_DELETE, 46, 0},
        {SDLK_SEMICOLON, 186, 0},  {SDLK_EQUALS, 187, 0},    {SDLK_COMMA, 188, 0},
        {SDLK_MINUS, 189, 0},      {SDLK_PERIOD, 190, 0},    {SDLK_SLASH, 191, 0},
        {SDLK_LEFTBRACKET, 219, 0}, {SDLK_BACKSLASH, 220, 0}, {SDLK_RIGHTBRACKET, 221, 0},
        {SDLK_QUOTE, 222, 0},      {SDLK_NUMLOCKCLEAR, 144, 0}, {SDLK_SCROLLLOCK, 145, 0},
        // Keys the framework has no code for.
        {SDLK_MUTE, 0, 0},         {SDLK_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        // Names the key in any failure, since the loop reports the same source line for every row.
        SCOPED_TRACE(SDL_GetKeyName(c.sdl));
        EXPECT_EQ(Keyboard::keyCodeFromSdl(c.sdl), c.code);
        EXPECT_EQ(Keyboard::keyLocationFromSdl(c.sdl), c.location);
    }
}

TEST(KeyCodes, CharacterCodes) {
    // Unlike the key code, the character depends on the modifiers, so each row carries its own
    // state.
    struct Case {
        SDL_Keycode sdl;
        bool shift, caps, numLock;
        int charCode;
    };
    // For letters, shift and caps lock cancel out: either alone gives 'A', both give 'a'. Shifted
    // digits and punctuation follow the US layout, so 1 gives '!'. Keypad digits type only with
    // num lock on, while keypad plus types regardless. Return, tab, backspace, escape and delete
    // give their ASCII control codes; arrows, function keys and modifiers give 0.
    const Case cases[] = {
        {SDLK_a, false, false, true, 'a'},  {SDLK_a, true, false, true, 'A'},
        {SDLK_a, false, true, true, 'A'},   {SDLK_a, true, true, true, 'a'},
        {SDLK_w, false, false, true, 'w'},  {SDLK_1, false, false, true, '1'},
        {SDLK_1, true, false, true, '!'},   {SDLK_SLASH, true, false, true, '?'},
        {SDLK_QUOTE, true, false, true, '"'}, {SDLK_BACKQUOTE, false, false, true, '`'},
        // Caps lock does not shift digits and punctuation.
        {SDLK_1, false, true, true, '1'},
        {SDLK_SPACE, false, false, true, 32}, {SDLK_RETURN, false, false, true, 13},
        {SDLK_KP_ENTER, false, false, true, 13}, {SDLK_BACKSPACE, false, false, true, 8},
        {SDLK_TAB, false, false, true, 9},  {SDLK_DELETE, false, false, true, 127},
        {SDLK_ESCAPE, false, false, true, 27},
        {SDLK_KP_7, false, false, true, '7'}, {SDLK_KP_7, false, false, false, 0},
        {SDLK_KP_PLUS, false, false, false, '+'},
        {SDLK_LEFT, false, false, true, 0}, {SDLK_F1, false, false, true, 0},
        {SDLK_LSHIFT, true, false, true, 0},
        // A letter of another layout types itself.
        {0xE4, false, false, true, 0xE4},
    };
    for (const Case& c : cases) {
        // One key fills several rows, so its name alone would not identify the failing case.
        SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.sdl) << " shift=" << c.shift << " caps=" << c.caps);
        EXPECT_EQ(Keyboard::charCodeFromSdl(c.sdl, c.shift, c.caps, c.numLock), c.charCode);
    }
}

} // namespace
