#include "platform/detail/WindowPresenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace platform::detail {

namespace {

// Whether GL here would run on a graphics device rather than on the CPU.
// A device has a render node (Mesa and current NVIDIA drivers), NVIDIA's
// control node, or WSL's GPU node; a card node alone can be a plain boot
// framebuffer, which GL would again drive in software.
bool hasGraphicsDevice() {
#ifdef __linux__
    if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::strcmp(software, "0") != 0 && std::strcmp(software, "false") != 0)
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* node : {"/dev/nvidiactl", "/dev/dxg"})
        if (fs::exists(node, ec))
            return true;
    fs::directory_iterator it("/dev/dri", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
#else
    return true;
#endif
}

// 32-bit pixels with red, green and blue where the frame's words keep them,
// so a frame row is copied as it is (the alpha or padding byte is ignored).
bool sameLayout(const SDL_PixelFormat& f) {
    return f.BytesPerPixel == 4 && f.Rmask == 0xFF0000 && f.Gmask == 0x00FF00 && f.Bmask == 0x0000FF;
}

} // namespace

bool WindowPresenter::prefersRenderer() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return (driver && *driver) || hasGraphicsDevice();
}

Uint32 WindowPresenter::windowFlags(bool renderer) { return renderer ? SDL_WINDOW_OPENGL : 0; }

bool WindowPresenter::open(SDL_Window* window, bool renderer, bool vsync) {
    window_ = window;
    reported_ = false;
    presented_ = false;
    if (renderer) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_)
            std::cerr << "Application: no accelerated renderer (" << SDL_GetError() << "); drawing without one"
                      << std::endl;
    }
    if (renderer_)
        return true;
    // Keep SDL from putting its window surface through a GL renderer behind
    // our back (a variable set in the environment still wins over this).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window))
        return true;
    window_ = nullptr;
    return false;
}

void WindowPresenter::close() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    abandon();
}

void WindowPresenter::abandon() {
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

void WindowPresenter::pixelSize(int& width, int& height) const {
    width = height = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &width, &height) == 0)
        return;
    if (window_)
        SDL_GetWindowSizeInPixels(window_, &width, &height);
}

uint32_t* WindowPresenter::framePixels(int width, int height, int& stride) {
    stride = 0;
    if (!window_ || renderer_)
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || SDL_MUSTLOCK(surface) || !surface->pixels || !sameLayout(*surface->format) ||
        surface->w != width || surface->h != height || surface->pitch % 4 != 0)
        return nullptr;
    stride = surface->pitch;
    lentSurface_ = surface;
    lentPixels_ = surface->pixels;
    return static_cast<uint32_t*>(surface->pixels);
}

bool WindowPresenter::takeLostFrame() {
    const bool lost = lostFrame_;
    lostFrame_ = false;
    return lost;
}

void WindowPresenter::joinSmall(std::vector<SDL_Rect>& areas) {
    if (areas.size() < 2)
        return;
    long long covered = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const SDL_Rect& r : areas) {
        if (r.w <= 0 || r.h <= 0)
            continue;
        if (covered == 0) {
            x0 = r.x;
            y0 = r.y;
            x1 = r.x + r.w;
            y1 = r.y + r.h;
        }
        covered += static_cast<long long>(r.w) * r.h;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    }
    const long long box = static_cast<long long>(x1 - x0) * (y1 - y0);
    if (covered > 0 && box - covered <= kJoinSpare)
        areas.assign(1, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}

bool WindowPresenter::present(const uint32_t* pixels, int width, int height, int stride, uint32_t background,
                              const std::vector<SDL_Rect>* areas) {
    if (!window_ || !pixels || width <= 0 || height <= 0)
        return false;
    if (areas && areas->size() > 1) {
        joined_.assign(areas->begin(), areas->end());
        joinSmall(joined_);
        areas = &joined_;
    }
    const bool shown = renderer_ ? presentWithRenderer(pixels, width, height, stride, background, areas)
                                 : presentWithSurface(pixels, width, height, stride, background, areas);
    if (!shown && !reported_ && !lostFrame_) {
        std::cerr << "Application: cannot show the frame: " << SDL_GetError() << std::endl;
        reported_ = true;
    }
    return shown;
}

bool WindowPresenter::presentWithRenderer(const uint32_t* pixels, int width, int height, int stride,
                                          uint32_t background, const std::vector<SDL_Rect>* areas) {
    if (!texture_ || textureWidth_ != width || textureHeight_ != height) {
        areas = nullptr; // a new texture takes the whole frame
        if (texture_)
            SDL_DestroyTexture(texture_);
        // The stage's frame is 0xAARRGGBB words in native order: ARGB8888.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth_ = texture_ ? width : 0;
        textureHeight_ = texture_ ? height : 0;
        if (!texture_)
            return false;
    }
    if (areas) {
        for (const SDL_Rect& r : *areas)
            SDL_UpdateTexture(texture_, &r,
                              reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(r.y) * stride +
                                  static_cast<size_t>(r.x) * 4,
                              stride);
    } else {
        SDL_UpdateTexture(texture_, nullptr, pixels, stride);
    }
    SDL_SetRenderDrawColor(renderer_, (background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst{0, 0, width, height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    return true;
}

bool WindowPresenter::presentWithSurface(const uint32_t* pixels, int width, int height, int stride,
                                         uint32_t background, const std::vector<SDL_Rect>* areas) {
    // Fetched every time: a change of the window's size replaces the surface.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (lentPixels_ && pixels == lentPixels_ && (!surface || surface != lentSurface_ || surface->pixels != lentPixels_)) {
        // The frame was composed in the window's pixels, which SDL has
        // replaced since: it learnt of a new size (from a call that changes
        // the window, or events read in the meantime) before the game did.
        // Freed, they must not be read.
        lentSurface_ = nullptr;
        lentPixels_ = nullptr;
        lostFrame_ = true;
        presented_ = false;
        return false;
    }
    if (!surface)
        return false;
    // Areas only on top of the same frame in the same surface.
    if (!presented_ || presentedWidth_ != width || presentedHeight_ != height || surface->w != width ||
        surface->h != height)
        areas = nullptr;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    const int w = std::min(width, surface->w);
    const int h = std::min(height, surface->h);
    if (!areas && (w < surface->w || h < surface->h)) {
        // The window grew ahead of the stage: the uncovered part shows the background.
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGB(surface->format, (background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    }
    const SDL_Rect whole{0, 0, w, h};
    const SDL_Rect* copyFrom = areas ? areas->data() : &whole;
    const size_t copyCount = areas ? areas->size() : 1;
    bool copied = true;
    for (size_t i = 0; i < copyCount; ++i) {
        const SDL_Rect& r = copyFrom[i];
        const int x0 = std::clamp(r.x, 0, w), y0 = std::clamp(r.y, 0, h);
        const int x1 = std::clamp(r.x + r.w, x0, w), y1 = std::clamp(r.y + r.h, y0, h);
        if (x1 <= x0 || y1 <= y0)
            continue;
        const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y0) * stride +
                              static_cast<size_t>(x0) * 4;
        uint8_t* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y0) * surface->pitch +
                      static_cast<size_t>(x0) * surface->format->BytesPerPixel;
        if (from == to && stride == surface->pitch) {
            // Composed in place.
        } else if (sameLayout(*surface->format)) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(to + static_cast<size_t>(y - y0) * surface->pitch,
                            from + static_cast<size_t>(y - y0) * stride, static_cast<size_t>(x1 - x0) * 4);
        } else {
            copied = SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_ARGB8888, from, stride,
                                       surface->format->format, to, surface->pitch) == 0 &&
                     copied;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    bool updated = false;
    if (copied) {
        updated = areas ? SDL_UpdateWindowSurfaceRects(window_, areas->data(), static_cast<int>(areas->size())) == 0
                        : SDL_UpdateWindowSurface(window_) == 0;
    }
    presented_ = updated;
    presentedWidth_ = updated ? width : 0;
    presentedHeight_ = updated ? height : 0;
    return presented_;
}

bool WindowPresenter::readBack(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!window_)
        return false;
    if (renderer_) {
        if (!texture_)
            return false;
        // Draw the last frame again and read the result, so the picture
        // also proves the upload.
        pixelSize(width, height);
        if (width <= 0 || height <= 0)
            return false;
        SDL_RenderClear(renderer_);
        SDL_Rect dst{0, 0, textureWidth_, textureHeight_};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        const bool read =
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
        SDL_RenderPresent(renderer_);
        return read;
    }
    SDL_Surface* surface = presented_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return false;
    width = surface->w;
    height = surface->h;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    const bool read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                        SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // The window surface has no alpha to speak of: the frame is opaque.
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return read;
}

} // namespace platform::detail
