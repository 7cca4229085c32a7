#include "platform/detail/ContentHull.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform::detail {

namespace {

// Keeps the part of a convex polygon where a·x + b·y <= c.
std::vector<Point> cut(const std::vector<Point>& in, double a, double b, double c) {
    std::vector<Point> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Point& p = in[i];
        const Point& q = in[(i + 1) % in.size()];
        const double fp = a * p.x + b * p.y - c, fq = a * q.x + b * q.y - c;
        if (fp <= 0) out.push_back(p);
        if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
            const double t = fp / (fp - fq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    return out;
}

} // namespace

ContentHull ContentHull::of(const PixelView& p) {
    ContentHull h;
    int minX = std::numeric_limits<int>::max(), maxX = std::numeric_limits<int>::min();
    int minS = minX, maxS = maxX, minD = minX, maxD = maxX, minY = minX, maxY = maxX;
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* row = p.pixels + size_t(y) * size_t(p.stride);
        int first = 0;
        while (first < p.width && row[first] == 0) ++first;
        if (first == p.width) continue;
        int last = p.width - 1;
        while (row[last] == 0) --last;
        // Along a row, x + y and x − y are least at the first pixel shown
        // and greatest at the last.
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
        minS = std::min(minS, first + y);
        maxS = std::max(maxS, last + y);
        minD = std::min(minD, first - y);
        maxD = std::max(maxD, last - y);
    }
    if (minY > maxY) return h;
    // Pixel (i, j) is the square [i, i + 1] × [j, j + 1], grown by half a
    // pixel on every side, as far as a smoothed sample between it and its
    // transparent neighbours still takes some of it: x runs over
    // [i − ½, i + 1½], x + y over [i + j − 1, i + j + 3] and x − y over
    // [i − j − 2, i − j + 2]. The rectangle cut by the four diagonals.
    const std::vector<Point> box = {
        {minX - 0.5, minY - 0.5}, {maxX + 1.5, minY - 0.5}, {maxX + 1.5, maxY + 1.5}, {minX - 0.5, maxY + 1.5}};
    h.corners = cut(cut(cut(cut(box, 1, 1, maxS + 3.0), -1, -1, -(minS - 1.0)), 1, -1, maxD + 2.0), -1, 1, -(minD - 2.0));
    if (h.corners.empty()) h.corners = box; // every shown pixel lies inside all five, so never
    return h;
}

Rectangle ContentHull::boundsUnder(const Matrix& m) const {
    if (corners.empty()) return Rectangle();
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const Point& p : corners) {
        const double x = m.a * p.x + m.c * p.y + m.tx, y = m.b * p.x + m.d * p.y + m.ty;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return Rectangle(left, top, right - left, bottom - top);
}

} // namespace platform::detail
