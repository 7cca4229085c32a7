#pragma once

// Platform-internal: where a picture's visible pixels lie, to bound what a
// turned picture can touch more closely than its whole rectangle does.

#include <vector>

#include "platform/Matrix.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "platform/detail/AffineResampler.h"

namespace platform::detail {

// The smallest octagon with sides along the axes and the diagonals that
// holds every pixel that is not wholly transparent, each pixel taken as its
// whole square. A ring in a square picture with room round it, turned, then
// covers little more than the ring's own circle instead of the turned
// square's corners.
struct ContentHull {
    std::vector<Point> corners; // none when no pixel shows

    static ContentHull of(const PixelView& pixels);
    // The bounds of the octagon taken through `m` (an empty rectangle at
    // the origin when no pixel shows).
    Rectangle boundsUnder(const Matrix& m) const;
};

} // namespace platform::detail
