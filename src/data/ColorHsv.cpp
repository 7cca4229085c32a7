/*
 * Converts packed RGB integers to hue, saturation and value and back. The three getters split the
 * colour by shifts and work from its largest and smallest channels, while toRgb clamps its inputs,
 * picks one of six hue sectors and packs the channels again. Nothing is stored between calls.
 */
#include "data/ColorHsv.h"

#include <algorithm>
#include <cmath>

namespace {

int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

double ColorHsv::hue(std::uint32_t color) {
    const int r = red(color);
    const int g = green(color);
    const int b = blue(color);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // Greys have no hue, and returning here keeps the divisions by diff below from dividing by
    // zero.
    if (max == min) {
        return 0;
    }
    const double diff = max - min;
    double degrees;
    if (max == r) {
        degrees = std::fmod((g - b) * 60 / diff + 360, 360);
    } else if (max == g) {
        degrees = (b - r) * 60 / diff + 120;
    } else {
        degrees = (r - g) * 60 / diff + 240;
    }
    // Rounds to a whole degree: 0xFF8000 gives about 30.1, so 30 / 360. A red at 359.76 degrees
    // rounds up to exactly 1.
    return std::floor(degrees + 0.5) / 360;
}

double ColorHsv::saturation(std::uint32_t color) {
    const int max = std::max({red(color), green(color), blue(color)});
    const int min = std::min({red(color), green(color), blue(color)});
    return max == 0 ? 0 : static_cast<double>(max - min) / max;
}

double ColorHsv::value(std::uint32_t color) {
    return std::max({red(color), green(color), blue(color)}) / 255.0;
}

std::uint32_t ColorHsv::toRgb(double h, double s, double v) {
    h = clamp01(h);
    s = clamp01(s);
    v = clamp01(v);
    const double degrees = std::floor(h * 360);
    const double k = std::floor(degrees / 60);
    const double f = degrees / 60 - k;
    // Hue 1 makes k 6 and f 0; the remainder folds it onto sector 0, the same as hue 0.
    const int sector = static_cast<int>(k) % 6;
    const double p = v * (1 - s);
    const double q = v * (1 - f * s);
    const double t = v * (1 - (1 - f) * s);
    double r, g, b;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    const auto channel = [](double x) { return static_cast<std::uint32_t>(std::floor(x * 255)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}
