#pragma once

// Platform-internal: how much of each pixel a set of rectangles covers.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Rectangle.h"

namespace platform::detail {

// The share of each pixel of the box [x0, x1) × [y0, y1) that the
// rectangles cover, row by row, in 0..255 (the exact area, rounded). The
// rectangles may lie anywhere, between pixels too; where they overlap their
// shares add up, to all of a pixel at most. Empty and non-finite ones cover
// nothing. Gives the part of the box, counted from its corner, outside of
// which the mask is all zero (empty when nothing is covered).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};
PixelBox coverageMask(std::span<const Rectangle> rects, int x0, int y0, int x1, int y1, std::vector<uint8_t>& mask);

} // namespace platform::detail
