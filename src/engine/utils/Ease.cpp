/*
 * Each curve is a stateless function of progress t. An In curve starts slowly, an Out curve is its
 * mirror 1 - f(1 - t), and an InOut curve joins a half-size copy of each, meeting at 0.5 when t is
 * 0.5. The bounce curves share one piecewise helper, the quart and quint curves share power
 * helpers, and the rest are closed formulas. A lookup by name hands out the same functions and
 * constants at run time.
 */
#include "engine/utils/Ease.h"

#include <cmath>
#include <utility>

namespace net::reruveruz::utils {

const double Ease::PI = 3.141592653589793;
// Half of PI, not twice it: the quarter turn that the sine curves sweep as t goes from 0 to 1.
const double Ease::PI2 = Ease::PI * 0.5;
const double Ease::B1 = 1 / 2.75;
const double Ease::B2 = 2 / 2.75;
const double Ease::B3 = 1.5 / 2.75;
const double Ease::B4 = 2.5 / 2.75;
const double Ease::B5 = 2.25 / 2.75;
const double Ease::B6 = 2.625 / 2.75;

namespace {
// The bounce curve: four parabolic arcs of the same curvature.
double bounce(double x) {
    // 7.5625 is 2.75 squared, so this arc reaches exactly 1 at x = B1. Each later arc is centred
    // on its own offset and raised so that it is also 1 at both ends: at x = B2 the second gives
    // 0.25 + 0.75. Changing one number alone makes the curve jump.
    if (x < Ease::B1) return 7.5625 * (x * x);
    if (x < Ease::B2) return 7.5625 * ((x - Ease::B3) * (x - Ease::B3)) + 0.75;
    if (x < Ease::B4) return 7.5625 * ((x - Ease::B5) * (x - Ease::B5)) + 0.9375;
    return 7.5625 * ((x - Ease::B6) * (x - Ease::B6)) + 0.984375;
}
double pow4(double v) { return v * v * v * v; }
double pow5(double v) { return v * v * v * v * v; }
} // namespace

double Ease::quadIn(double t) { return t * t; }
double Ease::quadOut(double t) { return -((t - 2) * t); }
double Ease::quadInOut(double t) { return t <= 0.5 ? 2 * (t * t) : 1 - 2 * ((t - 1) * (t - 1)); }

double Ease::cubeIn(double t) { return t * t * t; }
// The cube keeps the sign of t - 1, so it runs from -1 up to 0 and adding 1 gives 0 to 1.
double Ease::cubeOut(double t) { return (t - 1) * (t - 1) * (t - 1) + 1; }
double Ease::cubeInOut(double t) {
    return t <= 0.5 ? 4 * (t * t * t) : 4 * ((t - 1) * (t - 1) * (t - 1)) + 1;
}

double Ease::quartIn(double t) { return pow4(t); }
double Ease::quartOut(double t) { return 1 - pow4(t - 1); }
double Ease::quartInOut(double t) { return t <= 0.5 ? 8 * pow4(t) : (1 - pow4(2 * t - 2)) * 0.5 + 0.5; }

double Ease::quintIn(double t) { return pow5(t); }
double Ease::quintOut(double t) { return pow5(t - 1) + 1; }
double Ease::quintInOut(double t) {
    double u = 2 * t;
    return u < 1 ? pow5(u) * 0.5 : (pow5(u - 2) + 2) * 0.5;
}

double Ease::sineIn(double t) { return 1 - std::cos(PI2 * t); }
double Ease::sineOut(double t) { return std::sin(PI2 * t); }
double Ease::sineInOut(double t) { return 0.5 - std::cos(PI * t) * 0.5; }

double Ease::bounceIn(double t) { return 1 - bounce(1 - t); }
double Ease::bounceOut(double t) { return bounce(t); }
double Ease::bounceInOut(double t) {
    // Each half runs the whole bounce at double speed and half height; at t = 0.5 the second
    // branch starts from bounce(0) = 0 and gives 0.5.
    return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5;
}

// A quarter circle: t above 1 makes the root's argument negative and the result NaN.
double Ease::circIn(double t) { return -(std::sqrt(1 - t * t) - 1); }
double Ease::circOut(double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
double Ease::circInOut(double t) {
    return t <= 0.5 ? (std::sqrt(1 - 4 * (t * t)) - 1) * -0.5
                    : (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1) * 0.5;
}

// Does not start at exactly 0: t = 0 gives 2^-10, about 0.001, while t = 1 gives exactly 1.
// expoOut has the same gap at its end instead.
double Ease::expoIn(double t) { return std::pow(2.0, 10 * (t - 1)); }
double Ease::expoOut(double t) { return 1 - std::pow(2.0, -10 * t); }
double Ease::expoInOut(double t) {
    double u = 2 * t - 1;
    return t < 0.5 ? std::pow(2.0, 10 * u) * 0.5 : (2 - std::pow(2.0, -10 * u)) * 0.5;
}

// 1.70158 is the overshoot constant (about 10 %); 2.70158 is one more.
double Ease::backIn(double t) { return t * t * (2.70158 * t - 1.70158); }
// Rises above 1 before settling: t = 0 gives 1 - (2.70158 - 1.70158) = 0, and t = 1 gives 1.
double Ease::backOut(double t) {
    double u = t - 1;
    return 1 - u * u * (-2.70158 * u - 1.70158);
}
double Ease::backInOut(double t) {
    double u = 2 * t;
    if (u < 1) return u * u * (2.70158 * u - 1.70158) * 0.5;
    double v = u - 2;
    return (1 - v * v * (-2.70158 * v - 1.70158)) * 0.5 + 0.5;
}

// Names match exactly, case included. A curve comes back as a callable function, a constant as its
// number, so the caller must know which kind it asked for.
Dynamic Ease::byName(std::string_view name) {
    static const std::pair<std::string_view, double (*)(double)> curves[] = {
        {"quadIn", quadIn},       {"quadOut", quadOut},         {"quadInOut", quadInOut},
        {"cubeIn", cubeIn},       {"cubeOut", cubeOut},         {"cubeInOut", cubeInOut},
        {"quartIn", quartIn},     {"quartOut", quartOut},       {"quartInOut", quartInOut},
        {"quintIn", quintIn},     {"quintOut", quintOut},       {"quintInOut", quintInOut},
        {"sineIn", sineIn},       {"sineOut", sineOut},         {"sineInOut", sineInOut},
        {"bounceIn", bounceIn},   {"bounceOut", bounceOut},     {"bounceInOut", bounceInOut},
        {"circIn", circIn},       {"circOut", circOut},         {"circInOut", circInOut},
        {"expoIn", expoIn},       {"expoOut", expoOut},         {"expoInOut", expoInOut},
        {"backIn", backIn},       {"backOut", backOut},         {"backInOut", backInOut},
    };
    for (const auto& c : curves)
        if (c.first == name) return Dynamic(c.second);
    static const std::pair<std::string_view, const double*> constants[] = {
        {"PI", &PI}, {"PI2", &PI2}, {"B1", &B1}, {"B2", &B2}, {"B3", &B3}, {"B4", &B4}, {"B5", &B5}, {"B6", &B6},
    };
    for (const auto& c : constants)
        if (c.first == name) return Dynamic(*c.second);
    return {};
}

} // namespace net::reruveruz::utils
