#pragma once

// Platform-internal: resampling a scaled or turned picture into one of its own.

#include <cstdint>
#include <vector>

#include "platform/Matrix.h"

namespace platform::detail {

// Premultiplied 0xAARRGGBB pixels in rows; the stride counts pixels.
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws a picture through an affine matrix into a target, with the geometry
// cairo gives a surface painted without extension: the centre of every
// target pixel is taken back into the source and sampled there, from the
// nearest pixel or, smoothed, from the four around it (nothing outside the
// source). Integer arithmetic from the matrix on, so the same inputs make
// the same picture on any machine; a target pixel depends on nothing but
// its own position, never on which part of the target is being made.
//
// Several times quicker than cairo's general transform path: one pass over
// the target rows, only across the span that can reach the source, and
// empty space stepped over. For that it keeps, per source pixel, how far
// the nearest pixel that is not fully transparent lies (a ring, a dashed
// circle or a disc's corners are mostly such space), made once the key
// given with the source has held for two pictures in a row.
class AffineResampler {
public:
    // `m` maps source pixels to target pixels. False when the matrix is
    // singular, not finite or so extreme that the sample positions would
    // leave the fixed-point range; such cases are left to cairo.
    static bool handles(const Matrix& m, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Writes every target pixel that a sample reaches with something other
    // than full transparency; the rest of the target is left as it is (the
    // caller hands over a cleared one). `sourceKey` names the source's
    // pixels: equal keys, equal pixels. Call only when handles() agrees.
    void resample(const PixelView& source, uint64_t sourceKey, const PixelView& target, const Matrix& m,
                  bool smoothing);

    // The same picture, of pictureWidth × pictureHeight with its top left
    // at (pictureX, pictureY) of `target`, laid over what the target holds
    // (premultiplied, rounded as cairo composites a picture), but only
    // inside [x0, x1) × [y0, y1) of the target: what painting the picture
    // made by resample() there would give, without making it.
    void resampleOver(const PixelView& source, uint64_t sourceKey, const PixelView& target, int pictureWidth,
                      int pictureHeight, int pictureX, int pictureY, const Matrix& m, bool smoothing, int x0, int y0,
                      int x1, int y1);

    // The same without the map of empty space: every sample taken. For
    // pictures drawn once, and to check the map against.
    static void resampleEverySample(const PixelView& source, const PixelView& target, const Matrix& m,
                                    bool smoothing);

private:
    void measure(const PixelView& source);
    // The map of empty space for these pixels, when there is one.
    const uint8_t* mapFor(const PixelView& source, uint64_t sourceKey);

    std::vector<uint8_t> clearance_; // per source pixel, 0 where it is not transparent; empty: not worth it
    bool measured_ = false;
    uint64_t key_ = 0;  // the pixels mapped
    uint64_t seen_ = 0; // the pixels last seen
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform::detail
