#pragma once

#include <cmath>

namespace platform {

// A position or offset in pixels.
struct Point {
    double x = 0;
    double y = 0;

    Point() = default;
    Point(double px, double py) : x(px), y(py) {}

    double length() const { return std::sqrt(x * x + y * y); }
    void setTo(double px, double py) { x = px; y = py; }
    Point add(const Point& o) const { return {x + o.x, y + o.y}; }
    Point subtract(const Point& o) const { return {x - o.x, y - o.y}; }
    void offset(double dx, double dy) { x += dx; y += dy; }
    Point clone() const { return *this; }
    bool equals(const Point& o) const { return x == o.x && y == o.y; }
    // Scales the point so its length becomes `thickness` (a zero point stays zero).
    void normalize(double thickness);

    static double distance(const Point& a, const Point& b);
    static Point interpolate(const Point& a, const Point& b, double f);
    static Point polar(double len, double angleRadians);

    bool operator==(const Point& o) const { return equals(o); }
};

} // namespace platform
