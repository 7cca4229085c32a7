#pragma once

// Platform-internal: putting the stage's finished frames on the window.

#include <cstdint>
#include <vector>

#include <SDL.h>

namespace platform::detail {

// The stage is painted by cairo on the CPU, so a frame only has to be copied
// to the window, one frame pixel to one window pixel. Two ways to do that:
//
// - an accelerated renderer, where the machine has a graphics device: the
//   frame goes up as a streaming texture and is shown in step with the
//   display (vsync);
// - the window surface, where it has none: the frame is copied into the
//   window system's shared memory. A GL renderer there would be a software
//   rasteriser (Mesa's llvmpipe) that takes half a second to start and then
//   redraws on the CPU what the CPU has just drawn.
//
// Setting SDL_RENDER_DRIVER picks the renderer (with that driver) anywhere.
class WindowPresenter {
public:
    // Whether open() will try the renderer; decided before the window is
    // made, because a GL renderer needs a window made for GL (SDL would
    // otherwise destroy and make the window again when the renderer comes).
    static bool prefersRenderer();
    // SDL_CreateWindow flags that the chosen way needs.
    static Uint32 windowFlags(bool renderer);

    // Takes the window over. Falls back to the window surface when the
    // renderer cannot be made; false (with SDL's error set) when neither can.
    bool open(SDL_Window* window, bool renderer, bool vsync);
    void close();
    // Lets go of the window without a word to the window system, whose
    // display went away: the renderer and its texture go with the process.
    void abandon();

    // The window's size in real pixels, the size frames should have.
    void pixelSize(int& width, int& height) const;
    // Shows a frame of opaque 0xAARRGGBB words at the top-left; the rest
    // of the window, if any, shows the background colour 0xRRGGBB. With
    // `areas`, only those parts of the frame changed since the last present.
    bool present(const uint32_t* pixels, int width, int height, int stride, uint32_t background,
                 const std::vector<SDL_Rect>* areas = nullptr);
    // The window's own pixels, when a frame of width × height can be
    // composed straight in them (the window surface, in the frame's layout,
    // of that size); null otherwise. Valid until the window's size changes.
    uint32_t* framePixels(int width, int height, int& stride);
    // The last present found the frame composed in the window's pixels gone:
    // SDL made them anew (the window's size changed under the frame, as a
    // window manager changes it) and freed them. It was not shown; it must
    // be composed again, whole, elsewhere. Asking clears it.
    bool takeLostFrame();
    // What the window shows after the last present, as 0xAARRGGBB words.
    bool readBack(std::vector<uint32_t>& pixels, int& width, int& height);

    // Changed areas as they go to the window: where their bounding box adds
    // few pixels to theirs (an outline's four bands), that box alone. Each
    // rectangle is a request of its own to the display server; a few
    // thousand unchanged pixels sent again cost less.
    static void joinSmall(std::vector<SDL_Rect>& areas);
    static constexpr long long kJoinSpare = 16384; // pixels the box may add

private:
    bool presentWithRenderer(const uint32_t* pixels, int width, int height, int stride, uint32_t background,
                             const std::vector<SDL_Rect>* areas);
    bool presentWithSurface(const uint32_t* pixels, int width, int height, int stride, uint32_t background,
                            const std::vector<SDL_Rect>* areas);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool presented_ = false; // the window surface holds a frame
    int presentedWidth_ = 0; // the size of the frame it holds
    int presentedHeight_ = 0;
    bool reported_ = false;  // a failing present is told once, not every frame
    SDL_Surface* lentSurface_ = nullptr; // whose pixels framePixels gave out
    void* lentPixels_ = nullptr;
    bool lostFrame_ = false;
    std::vector<SDL_Rect> joined_; // the areas as sent, kept between frames
};

} // namespace platform::detail
