#pragma once

#include "platform/Point.h"

namespace platform {

// An axis-aligned rectangle; width or height of zero or less is empty.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    Point bottomRight() const { return {x + width, y + height}; }
    Point size() const { return {width, height}; }

    void setTo(double rx, double ry, double w, double h) { x = rx; y = ry; width = w; height = h; }
    void setEmpty() { x = y = width = height = 0; }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    // Right and bottom edges are outside: (x + width, y) is not contained.
    bool contains(double px, double py) const;
    bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
    bool containsRect(const Rectangle& r) const;
    bool intersects(const Rectangle& r) const;
    Rectangle intersection(const Rectangle& r) const;
    // The union of an empty rectangle with another is the other.
    Rectangle unionWith(const Rectangle& r) const;

    void offset(double dx, double dy) { x += dx; y += dy; }
    void inflate(double dx, double dy) { x -= dx; y -= dy; width += 2 * dx; height += 2 * dy; }
    Rectangle clone() const { return *this; }
    bool equals(const Rectangle& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator==(const Rectangle& r) const { return equals(r); }
};

} // namespace platform
