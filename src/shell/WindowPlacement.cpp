/*
 * Works in steps that rest on each other: unusable numbers are replaced, the display is chosen by
 * shared area, then the size and last the position are limited to that display.
 */
#include "shell/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// Rectangles that are apart give a negative w or h, and two negatives would multiply to a positive
// area, hence the test of both.
double overlap(const platform::Rectangle& a, const platform::Rectangle& b) {
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

int whole(double v) { return static_cast<int>(std::floor(v)); }

} // namespace

WindowPlacement WindowPlacement::fit(double x, double y, double width, double height,
                                     const std::vector<platform::Rectangle>& displays) {
    auto usable = [](double v) { return std::isfinite(v) && v >= 1 && v < 1e6; };
    // Width and height are judged separately, but x and y count only as a pair.
    const double w = usable(width) ? std::floor(width) : DEFAULT_WIDTH;
    const double h = usable(height) ? std::floor(height) : DEFAULT_HEIGHT;
    const bool placed = std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e6 && std::fabs(y) < 1e6;

    platform::Rectangle display(0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT);
    if (!displays.empty()) {
        display = displays.front();
        double best = 0;
        for (const auto& d : displays) {
            const double o = placed ? overlap(platform::Rectangle(x, y, w, h), d) : 0;
            if (o > best) {
                best = o;
                display = d;
            }
        }
    }

    WindowPlacement p;
    // The display's limit is applied last and beats the minimum: a display 400 wide gives a width
    // of 400.
    p.width = whole(std::min(std::max(w, double(MIN_WIDTH)), display.width));
    p.height = whole(std::min(std::max(h, double(MIN_HEIGHT)), display.height));
    const double left = display.x, top = display.y;
    // The size already fits, so right is not less than left, as std::clamp requires. On a display
    // from 0 to 1920, a window 970 wide stored at 1500 moves to 950.
    const double right = display.x + display.width - p.width, bottom = display.y + display.height - p.height;
    if (placed) {
        p.x = whole(std::clamp(std::floor(x), left, right));
        p.y = whole(std::clamp(std::floor(y), top, bottom));
    } else {
        p.x = whole(left + (display.width - p.width) / 2);
        p.y = whole(top + (display.height - p.height) / 2);
    }
    return p;
}
