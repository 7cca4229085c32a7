#pragma once

#include <vector>

#include "platform/Rectangle.h"

// Where a window restored from the stored "windowSize" goes. The stored
// values may come from another screen set-up, an import or a hand edit, so
// they are brought to a size that can be used and a place that can be seen.
struct WindowPlacement {
    // A window smaller than this cannot show the game's screens usefully.
    static constexpr int MIN_WIDTH = 480;
    static constexpr int MIN_HEIGHT = 300;
    // The size of a window that has none (a size of 0 reads as none).
    static constexpr int DEFAULT_WIDTH = 970;
    static constexpr int DEFAULT_HEIGHT = 600;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The stored rectangle moved and sized to lie wholly on the display it
    // overlaps most (the first display when it overlaps none), no larger
    // than that display and, where the display allows, no smaller than the
    // minimum. Values that are not finite numbers count as absent.
    static WindowPlacement fit(double x, double y, double width, double height,
                               const std::vector<platform::Rectangle>& displays);
};
