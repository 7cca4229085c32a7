#pragma once

#include <cstdint>

namespace platform {

// Per-channel colour adjustment on straight (non-premultiplied) colour:
// channel' = channel × multiplier + offset, limited to 0..255.
struct ColorTransform {
    double redMultiplier = 1;
    double greenMultiplier = 1;
    double blueMultiplier = 1;
    double alphaMultiplier = 1;
    double redOffset = 0;
    double greenOffset = 0;
    double blueOffset = 0;
    double alphaOffset = 0;

    ColorTransform() = default;
    ColorTransform(double rm, double gm, double bm, double am = 1,
                   double ro = 0, double go = 0, double bo = 0, double ao = 0)
        : redMultiplier(rm), greenMultiplier(gm), blueMultiplier(bm), alphaMultiplier(am),
          redOffset(ro), greenOffset(go), blueOffset(bo), alphaOffset(ao) {}

    // The colour as 0xRRGGBB built from the offsets.
    uint32_t color() const;
    // Sets the RGB offsets from 0xRRGGBB and the RGB multipliers to 0, so
    // every pixel takes that colour (alpha is untouched).
    void setColor(uint32_t rgb);
    // this = this applied after `second` (second runs first, then this).
    void concat(const ColorTransform& second);

    bool isIdentity() const;
    // True when only alphaMultiplier differs from the identity.
    bool isAlphaOnly() const;
    // Applies the transform to one straight 0xAARRGGBB pixel.
    uint32_t apply(uint32_t argb) const;

    bool operator==(const ColorTransform& o) const = default;
};

} // namespace platform
