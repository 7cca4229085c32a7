#pragma once

#include <string_view>

#include "engine/Dynamic.h"

namespace net::reruveruz::utils {

// Easing curves: each maps a tween's raw progress t (0 at the start of a
// run, 1 at its end) to the eased progress. Values outside 0..1 are
// evaluated by the same formula, unclamped.
struct Ease {
    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);
    static double cubeIn(double t);
    static double cubeOut(double t);
    static double cubeInOut(double t);
    static double quartIn(double t);
    static double quartOut(double t);
    static double quartInOut(double t);
    static double quintIn(double t);
    static double quintOut(double t);
    static double quintInOut(double t);
    static double sineIn(double t);
    static double sineOut(double t);
    static double sineInOut(double t);
    static double bounceIn(double t);
    static double bounceOut(double t);
    static double bounceInOut(double t);
    static double circIn(double t);
    static double circOut(double t);
    static double circInOut(double t);
    static double expoIn(double t);
    static double expoOut(double t);
    static double expoInOut(double t);
    static double backIn(double t);
    static double backOut(double t);
    static double backInOut(double t);

    static const double PI;
    static const double PI2;
    // Breakpoints and offsets of the bounce curve's four arcs.
    static const double B1;
    static const double B2;
    static const double B3;
    static const double B4;
    static const double B5;
    static const double B6;

    // A curve or constant by its member name ("quadOut", "B1"); null when
    // there is none.
    static Dynamic byName(std::string_view name);
};

} // namespace net::reruveruz::utils
