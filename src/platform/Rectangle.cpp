/*
 * Compares rectangles by their edges and turns results back into position and size; intersects
 * rests on intersection.
 */
#include "platform/Rectangle.h"

#include <algorithm>

namespace platform {

bool Rectangle::contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
}

bool Rectangle::containsRect(const Rectangle& r) const {
    if (r.isEmpty()) return false;
    // Shared edges count as inside, unlike the right and bottom edges in contains.
    return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

bool Rectangle::intersects(const Rectangle& r) const {
    return !intersection(r).isEmpty();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    double l = std::max(x, r.x), t = std::max(y, r.y);
    double rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    // Touching is not overlapping: spans 0 to 10 and 10 to 20 give l = rr = 10, hence empty.
    if (rr <= l || b <= t) return {};
    return {l, t, rr - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    // An empty rectangle's position must not stretch the result.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double l = std::min(x, r.x), t = std::min(y, r.y);
    double rr = std::max(right(), r.right()), b = std::max(bottom(), r.bottom());
    return {l, t, rr - l, b - t};
}

} // namespace platform
