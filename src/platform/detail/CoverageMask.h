#pragma once

// Platform-internal: how much of each pixel a set of rectangles covers.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Rectangle.h"
#include "platform/detail/FrameDamage.h"

namespace platform::detail {

// How much of each pixel of the box [x0, x1) × [y0, y1) the rectangles
// cover, in 0..255 (the exact area, rounded). The rectangles may lie
// anywhere, between pixels too; where they overlap their shares add up, to
// all of a pixel at most. Empty and non-finite ones cover nothing.
//
// Gives the part of the box that the rectangles reach (empty when they
// reach none of it); `mask` holds the shares of that part alone, row by
// row. Every pixel outside it is left uncovered.
PixelRect coverageMask(std::span<const Rectangle> rects, int x0, int y0, int x1, int y1, std::vector<uint8_t>& mask);

} // namespace platform::detail
