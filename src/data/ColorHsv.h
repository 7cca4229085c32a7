#pragma once

#include <cstdint>

// Hue, saturation and value of 24-bit RGB colours, each from 0 to 1. These
// follow the engine's colour conversions step for step (whole-degree hues,
// truncated channels), so that pack colours computed here match the
// colours the engine derives elsewhere.
class ColorHsv {
public:
    static double hue(std::uint32_t color);
    static double saturation(std::uint32_t color);
    static double value(std::uint32_t color);
    // Each argument is clamped to 0..1 first; the result has no alpha byte.
    static std::uint32_t toRgb(double h, double s, double v);
};
