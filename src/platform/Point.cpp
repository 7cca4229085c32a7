/*
 * Point arithmetic behind the header's declarations: normalize rescales its object in place, while
 * the static functions return new values.
 */
#include "platform/Point.h"

#include <cmath>

namespace platform {

void Point::normalize(double thickness) {
    double len = length();
    // Dividing 0 by 0 would make both coordinates NaN.
    if (len == 0) return;
    x = x / len * thickness;
    y = y / len * thickness;
}

double Point::distance(const Point& a, const Point& b) {
    return a.subtract(b).length();
}

Point Point::interpolate(const Point& a, const Point& b, double f) {
    // f = 1 gives a, f = 0 gives b.
    return {b.x + f * (a.x - b.x), b.y + f * (a.y - b.y)};
}

Point Point::polar(double len, double angleRadians) {
    return {len * std::cos(angleRadians), len * std::sin(angleRadians)};
}

} // namespace platform
