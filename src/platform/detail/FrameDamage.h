#pragma once

// Platform-internal: what a frame must compose again.

#include <cstdint>
#include <vector>

namespace platform::detail {

// A whole-pixel rectangle of the frame: [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// One thing the stage paints, in painting order: a drawing, a bitmap, a
// text, or a whole layered group. `key` stands for everything that decides
// its pixels (content, placement, colour, blend, clip); `area` covers every
// pixel it can touch.
struct SceneItem {
    uint64_t key = 0;
    PixelRect area;
    // Composed only as part of the whole frame: cairo steps through a
    // scaled or turned bitmap (too large to be resampled on its own) from
    // where it starts composing, so starting elsewhere could round a
    // sample the other way than the whole frame does.
    bool wholeFrame = false;
};

// Compares the items of two frames. A pixel can only differ when an item
// that covers it came or went, or when items covering it changed their
// order; everything else composes to the same value.
class FrameDamage {
public:
    // The areas to compose again, merged into a few rectangles inside
    // width × height; empty when the pictures are the same.
    static std::vector<PixelRect> between(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                          int width, int height);
    // Merges overlapping or nearby rectangles until few are left.
    static std::vector<PixelRect> simplify(std::vector<PixelRect> rects, int width, int height);
    // The whole frame when the areas touch an item that asks for it.
    static std::vector<PixelRect> withWholeItems(std::vector<PixelRect> bands, const std::vector<SceneItem>& items,
                                                 int width, int height);
};

} // namespace platform::detail
