/*
 * Passes text to and from SDL's clipboard, but only once SDL's video subsystem is initialised.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

namespace platform {

bool Clipboard::setText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string Clipboard::getText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return "";
    char* text = SDL_GetClipboardText();
    if (!text)
        return "";
    // Copied before SDL_free releases the buffer SDL allocated.
    std::string result(text);
    SDL_free(text);
    return result;
}

} // namespace platform
