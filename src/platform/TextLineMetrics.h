#pragma once

namespace platform {

// Measures of one laid-out line of a TextField, in pixels. x is where the
// line starts in the field (the 2-pixel gutter and the alignment included).
struct TextLineMetrics {
    double x = 0;
    double width = 0;
    double height = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

} // namespace platform
