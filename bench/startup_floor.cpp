// The floor under the start-up benchmark: a bare SDL program that opens a
// full-screen window the way the game does, shows one frame the size of the
// window and says so. Run as "startup_floor renderer" (an accelerated
// renderer with vsync) or "startup_floor surface" (the window surface).
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const bool surface = argc > 1 && std::strcmp(argv[1], "surface") == 0;
    if (surface)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 970, 600,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window)
        return 1;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    std::vector<Uint32> frame(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFFFDFDFD);
    if (surface) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target || SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, frame.data(), w * 4,
                                         target->format->format, target->pixels, target->pitch) != 0)
            return 1;
        SDL_UpdateWindowSurface(window);
    } else {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer)
            return 1;
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        SDL_UpdateTexture(texture, nullptr, frame.data(), w * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    std::printf("first frame\n");
    std::fflush(stdout);
    SDL_Quit();
    return 0;
}
