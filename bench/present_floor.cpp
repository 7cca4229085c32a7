// The floor under the game's CPU readings: a bare SDL and OpenAL program
// that does the least any presenting game does, the way the game does it on
// a machine without a graphics device. A full-screen window drawn through
// its surface, one 64 × 64 square changed and presented 60 times a second,
// events polled, one looping OpenAL source playing, and a sleep to the next
// sixtieth of a second. It runs until it is ended; the CPU time it takes
// over a stretch is read from outside (/proc) beside the game's.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 970, 600,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window)
        return 1;

    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    ALuint source = 0, buffer = 0;
    if (context && alcMakeContextCurrent(context)) {
        std::vector<int16_t> tone(44100);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / 44100));
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * 2), 44100);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcePlay(source);
    }

    const Uint64 tick = SDL_GetPerformanceFrequency() / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    Uint32 shade = 0;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface) {
            SDL_Rect square{surface->w / 2 - 32, surface->h / 2 - 32, 64, 64};
            shade = (shade + 3) & 0xFF;
            SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, Uint8(shade), 128, Uint8(255 - shade)));
            SDL_UpdateWindowSurfaceRects(window, &square, 1);
        }
        next += tick;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
        else
            next = now;
    }
    if (source) {
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    SDL_Quit();
    return 0;
}
