#pragma once

// Platform-internal: a picture the size of a frame and the context kept for
// drawing into it.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/detail/FrameDamage.h"

namespace platform::detail {

struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() { release(); }

    // A cleared picture of width × height, on large pages from a few
    // megabytes on (see LargeSurface.h); or, given `pixels`, drawing into
    // those (`stride` bytes a row, owned by the caller). False when it
    // cannot be made: cairo's objects in error are kept then, on which
    // drawing does nothing and the pixels read as null.
    bool make(int w, int h, uint32_t* pixels = nullptr, int stride = 0);
    void release();
};

// Clips `cr` to the union of `areas`, in device pixels.
void clipTo(cairo_t* cr, const std::vector<PixelRect>& areas);
// Lays the opaque colour 0xRRGGBB over all that the clip lets through.
void paintBackground(cairo_t* cr, uint32_t rgb);

} // namespace platform::detail
