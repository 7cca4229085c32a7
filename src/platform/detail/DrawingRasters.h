#pragma once

// Small drawings that come out the same for several objects at once (a
// level's corner pieces pulsing in step, each drawn anew every frame) are
// rasterised once a frame, not once for each. The rasters last made are
// kept by what they show and where it falls on the pixel grid, and copied
// where the same come again: a raster found here is the one drawing would
// make, pixel for pixel, so whether one is found changes nothing seen.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ColorTransform.h"
#include "platform/Matrix.h"

namespace platform::detail {

class DrawingRasters {
public:
    static constexpr long long kLargest = 128 * 128; // pixels of the largest raster kept
    static constexpr size_t kKept = 32;               // rasters kept at most

    struct Key {
        uint64_t content = 0; // what the drawing shows (its content key)
        Matrix toPicture;     // the drawing's place in the raster
        ColorTransform colorTransform;
        int width = 0, height = 0;
        bool operator==(const Key&) const = default;
    };

    // The store of the calling thread.
    static DrawingRasters& local();

    DrawingRasters() = default;
    DrawingRasters(const DrawingRasters&) = delete;
    DrawingRasters& operator=(const DrawingRasters&) = delete;
    ~DrawingRasters();

    // Fills `into`, a cleared ARGB32 surface of the key's size: with the
    // raster kept for key, or by `draw` (given a context on it), keeping a
    // copy of what it made. False, having done nothing, where `into` is not
    // such a surface or is too large to keep; false also where cairo
    // refused the drawing, which is then not kept.
    bool fill(const Key& key, cairo_surface_t* into, const std::function<void(cairo_t*)>& draw);
    size_t count() const { return entries_.size(); }
    void clear();

private:
    struct Entry {
        Key key;
        uint64_t hash = 0;
        uint64_t used = 0;
        cairo_surface_t* surface = nullptr;
    };
    static uint64_t hashOf(const Key& key);

    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
};

} // namespace platform::detail
