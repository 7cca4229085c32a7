// FP's pure utilities: numbers, angles, distances, random numbers, lists and
// colours. FP's state, worlds and the image cache live in FP.cpp.
#include <cmath>
#include <random>

#include "engine/FP.h"

namespace net::reruveruz {

namespace {
// Works out results from the arguments alone, except in the random part, which keeps its place in
// _seed. step moves that seed on once per draw, so get_random, rand, shuffle and choose share one
// sequence, and the same seed with the same order of calls repeats the same results. A seed must
// be set first: _seed starts at 0, and step leaves 0 at 0. Hue, saturation and value run from 0 to
// 1.
constexpr int64_t kModulus = 2147483647; // 2^31 − 1, the generator's prime
constexpr double kModulusD = 2147483647.0;

// Keeps the seed off 0 and off the modulus, since either would make step give 0 from then on.
int32_t clampSeed(int64_t value) {
    if (value < 1) return 1;
    if (value > kModulus - 1) return static_cast<int32_t>(kModulus - 1);
    return static_cast<int32_t>(value);
}
} // namespace

// ---- Numbers ----

int32_t FP::sign(double value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Stops on the target instead of passing it: from 3 towards 10 by 4 gives 7, then 10.
double FP::approach(double value, double target, double amount) {
    if (value < target - amount) return value + amount;
    if (value > target + amount) return value - amount;
    return target;
}

double FP::lerp(double a, double b, double t) { return a + (b - a) * t; }

// The bounds may come in either order: clamp(12, 10, 0) gives 10. scaleClamp relies on this when
// its output range runs downwards.
double FP::clamp(double value, double min, double max) {
    if (max > min) {
        if (value < min) return min;
        return value > max ? max : value;
    }
    if (value < max) return max;
    return value > min ? min : value;
}

double FP::scale(double value, double min, double max, double min2, double max2) {
    return min2 + ((value - min) / (max - min)) * (max2 - min2);
}

double FP::scaleClamp(double value, double min, double max, double min2, double max2) {
    return clamp(scale(value, min, max, min2, max2), min2, max2);
}

// ---- Angles and distances ----

double FP::angle(double x1, double y1, double x2, double y2) {
    double a = std::atan2(y2 - y1, x2 - x1) * DEG;
    return a < 0 ? a + 360 : a;
}

double FP::angleDiff(double a, double b) {
    // Takes the short way round: 350 to 10 is -340, then 20. The result lies above -180 and up to
    // 180, so a half turn is positive.
    double diff = b - a;
    // An infinite difference would stay infinite in the loops below and never end them.
    if (!std::isfinite(diff)) return std::nan("");
    // Far-off angles are brought near first so the loops below stay short;
    // within a few turns the stepwise arithmetic is what runs.
    if (std::fabs(diff) > 1e6) diff = std::fmod(diff, 360.0);
    while (diff > 180) diff -= 360;
    while (diff <= -180) diff += 360;
    return diff;
}

double FP::distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double FP::distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    bool overlapX = x2 + w2 > x1 && x1 + w1 > x2;
    bool overlapY = y2 + h2 > y1 && y1 + h1 > y2;
    if (overlapX && overlapY) return 0;
    if (overlapX) return y1 > y2 ? y1 - (y2 + h2) : y2 - (y1 + h1);
    if (overlapY) return x1 > x2 ? x1 - (x2 + w2) : x2 - (x1 + w1);
    // Apart on both axes, so the gap runs between the nearest corners: a 10 by 10 rectangle at (0,
    // 0) and another at (13, 14) give distance(10, 10, 13, 14) = 5.
    if (x1 > x2) {
        if (y1 > y2) return distance(x1, y1, x2 + w2, y2 + h2);
        return distance(x1, y1 + h1, x2 + w2, y2);
    }
    if (y1 > y2) return distance(x1 + w1, y1, x2, y2 + h2);
    return distance(x1 + w1, y1 + h1, x2, y2);
}

double FP::distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh) {
    bool inX = px >= rx && px <= rx + rw;
    bool inY = py >= ry && py <= ry + rh;
    if (inX && inY) return 0;
    if (inX) return py > ry ? py - (ry + rh) : ry - py;
    if (inY) return px > rx ? px - (rx + rw) : rx - px;
    return distance(px, py, px > rx ? rx + rw : rx, py > ry ? ry + rh : ry);
}

// ---- Random numbers ----

void FP::step() { _seed = static_cast<int32_t>(static_cast<int64_t>(_seed) * 16807 % kModulus); }

int32_t FP::set_randomSeed(int32_t value) {
    _seed = clampSeed(value);
    // Stays at the starting seed while _seed moves on, so setting it again replays the sequence.
    _getSeed = _seed;
    return value;
}

void FP::randomizeSeed() {
    static std::mt19937_64 source{std::random_device{}()};
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(source);
    _seed = clampSeed(static_cast<int64_t>(u * kModulusD));
    _getSeed = _seed;
}

double FP::get_random() {
    step();
    return _seed / kModulusD;
}

int32_t FP::rand(int32_t amount) {
    step();
    return detail::round(_seed / kModulusD * amount);
}

// ---- Lists ----

std::vector<int32_t> FP::frames(int32_t from, int32_t to, int32_t skip) {
    // A negative skip would step by zero or backwards and never end.
    if (skip < 0) throw platform::Error("frames: skip must be 0 or more.");
    std::vector<int32_t> out;
    int64_t stepSize = static_cast<int64_t>(skip) + 1;
    // 64 bits let f pass the last value even when that is the largest int32_t, so the loop can
    // end. frames(0, 10, 3) steps by 4 and gives 0, 4, 8.
    int64_t f = from;
    if (from < to) {
        for (; f <= to; f += stepSize) out.push_back(static_cast<int32_t>(f));
    } else {
        for (; f >= to; f -= stepSize) out.push_back(static_cast<int32_t>(f));
    }
    return out;
}

double FP::numericProperty(Object& o, std::string_view property) {
    Dynamic v = o.getProperty(property);
    // This can throw partway through a sort, leaving the vector partly reordered.
    if (!v.isNumeric())
        throw platform::Error("Cannot sort by \"" + std::string(property) + "\": the value " + v.toString() +
                              " is not a number.");
    return v.toDouble();
}

// ---- Colours ----

uint32_t FP::getColorRGB(int32_t r, int32_t g, int32_t b) {
    // Channels are not masked, so each must be 0 to 255: a green of 256 would set the lowest red
    // bit.
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

uint32_t FP::getColorHSV(double h, double s, double v) {
    h = clamp(h, 0, 1);
    s = clamp(s, 0, 1);
    v = clamp(v, 0, 1);
    double d = std::floor(h * 360);
    double k = std::floor(d / 60);
    double f = d / 60 - k;
    // A hue of 1 gives k = 6, and the remainder brings it back to sector 0, the same colour as hue
    // 0.
    int sector = static_cast<int>(k) % 6;
    double p = v * (1 - s);
    double q = v * (1 - f * s);
    double t = v * (1 - (1 - f) * s);
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    auto channel = [](double x) { return static_cast<uint32_t>(std::floor(x * 255)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

double FP::getColorHue(uint32_t color) {
    int32_t r = getRed(color), g = getGreen(color), b = getBlue(color);
    int32_t max = std::max(r, std::max(g, b));
    int32_t min = std::min(r, std::min(g, b));
    if (max == min) return 0;
    double diff = max - min;
    double hue;
    // Adding 360 keeps reds that lean to blue positive: 0xFF0001 gives -0.24, then 359.76. That
    // rounds to 360, so the result can be exactly 1.
    if (max == r) hue = std::fmod((g - b) * 60 / diff + 360, 360.0);
    else if (max == g) hue = (b - r) * 60 / diff + 120;
    else hue = (r - g) * 60 / diff + 240;
    return std::floor(hue + 0.5) / 360;
}

double FP::getColorSaturation(uint32_t color) {
    int32_t r = getRed(color), g = getGreen(color), b = getBlue(color);
    int32_t max = std::max(r, std::max(g, b));
    if (max == 0) return 0;
    int32_t min = std::min(r, std::min(g, b));
    return static_cast<double>(max - min) / max;
}

double FP::getColorValue(uint32_t color) {
    return std::max(getRed(color), std::max(getGreen(color), getBlue(color))) / 255.0;
}

uint32_t FP::colorLerp(uint32_t fromColor, uint32_t toColor, double t) {
    if (t <= 0) return fromColor;
    if (t >= 1) return toColor;
    auto mix = [t](uint32_t from, uint32_t to, int shift) {
        int32_t a = static_cast<int32_t>((from >> shift) & 0xFF);
        int32_t b = static_cast<int32_t>((to >> shift) & 0xFF);
        // Adding 0.5 before floor rounds to the nearest whole, and signed channels let a value
        // fall: 255 to 0 at 0.5 is 255 - 127 = 128.
        return static_cast<uint32_t>(a + static_cast<int32_t>(std::floor((b - a) * t + 0.5))) << shift;
    };
    // The top byte is blended like the other three.
    return mix(fromColor, toColor, 24) | mix(fromColor, toColor, 16) | mix(fromColor, toColor, 8) |
           mix(fromColor, toColor, 0);
}

} // namespace net::reruveruz
