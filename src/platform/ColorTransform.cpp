/*
 * Adjusts straight colour one channel at a time: each is multiplied, offset, rounded and limited
 * to a byte, and apply packs the four results back into a pixel. setColor and color carry an RGB
 * value into and out of the offsets. concat folds two transforms into one, with no rounding or
 * limiting between the two steps.
 */
#include "platform/ColorTransform.h"

#include <cmath>

namespace platform {

namespace {
uint32_t channel(double v, double m, double o) {
    // Halves round up: 101 at multiplier 0.5 gives 50.5, stored as 51.
    double r = std::floor(v * m + o + 0.5);
    if (!(r > 0)) return 0; // NaN too
    if (r > 255) return 255;
    return uint32_t(r);
}
uint32_t offsetByte(double o) {
    double r = std::floor(o + 0.5);
    if (!(r > 0)) return 0;
    if (r > 255) return 255;
    return uint32_t(r);
}
} // namespace

uint32_t ColorTransform::color() const {
    return (offsetByte(redOffset) << 16) | (offsetByte(greenOffset) << 8) | offsetByte(blueOffset);
}

void ColorTransform::setColor(uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = double((rgb >> 16) & 0xFF);
    greenOffset = double((rgb >> 8) & 0xFF);
    blueOffset = double(rgb & 0xFF);
}

void ColorTransform::concat(const ColorTransform& s) {
    // (v·sm + so)·m + o  =  v·(sm·m) + (so·m + o)
    redOffset = s.redOffset * redMultiplier + redOffset;
    greenOffset = s.greenOffset * greenMultiplier + greenOffset;
    blueOffset = s.blueOffset * blueMultiplier + blueOffset;
    alphaOffset = s.alphaOffset * alphaMultiplier + alphaOffset;
    // The multipliers change last because the offsets above need the old ones. Multiplier 0.5,
    // offset 10 after an s of multiplier 2, offset 20 gives multiplier 1, offset 20.
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
}

bool ColorTransform::isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
}

// alphaMultiplier is not tested, so the identity passes too.
bool ColorTransform::isAlphaOnly() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && redOffset == 0 &&
           greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
}

uint32_t ColorTransform::apply(uint32_t p) const {
    uint32_t a = channel(double(p >> 24), alphaMultiplier, alphaOffset);
    uint32_t r = channel(double((p >> 16) & 0xFF), redMultiplier, redOffset);
    uint32_t g = channel(double((p >> 8) & 0xFF), greenMultiplier, greenOffset);
    uint32_t b = channel(double(p & 0xFF), blueMultiplier, blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace platform
