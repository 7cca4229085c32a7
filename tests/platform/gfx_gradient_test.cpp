// Gradient fills against the colour their box matrix asks for, pixel by
// pixel, for boxes of every shape: thin, wide, turned, far from the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"

using namespace platform;

namespace {

struct GradientCase {
    const char* name;
    const char* type; // "linear" or "radial"
    int width, height; // of the bitmap the gradient fills
    double boxWidth, boxHeight, rotation, boxX, boxY;
};

// Black to white, padded: the grey a pixel should have, 0..255. A linear
// gradient's colour follows the x of the pixel centre in the gradient
// square (−819.2 … 819.2), a radial one its distance from the centre.
double expectedGrey(const GradientCase& c, const Matrix& box, double x, double y) {
    Matrix inverse = box;
    inverse.invert();
    const Point g = inverse.transformPoint({x + 0.5, y + 0.5});
    const double t = std::string(c.type) == "linear" ? (g.x + 819.2) / 1638.4 : std::hypot(g.x, g.y) / 819.2;
    return std::clamp(t, 0.0, 1.0) * 255;
}

const GradientCase kCases[] = {
    // A box one pixel high ramps along x on every row, however many.
    {"one pixel high", "linear", 60, 200, 60, 1, 0, 0, 0},
    // One pixel wide and turned a quarter: the engine's vertical fade.
    {"one pixel wide, turned", "linear", 40, 300, 1, 300, M_PI / 2, 0, 0},
    // A full-HD fade: wide and shallow, drawn well below its box.
    {"wide", "linear", 1920, 120, 1920, 4, 0, 0, 100},
    {"turned, unequal sides", "linear", 90, 60, 60, 24, std::atan2(24.0, 60.0), 10, 5},
    {"turned thin", "linear", 200, 200, 200, 2, M_PI / 6, 0, 90},
    {"square", "linear", 64, 64, 64, 64, 0, 0, 0},
    {"radial, flat", "radial", 80, 120, 80, 2, 0, 0, 20},
    {"radial, turned", "radial", 100, 100, 80, 40, M_PI / 5, 10, 30},
};

} // namespace

TEST(GfxGradient, FillsFollowTheBoxForAnyShapeOfBox) {
    for (const GradientCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Matrix box;
        box.createGradientBox(c.boxWidth, c.boxHeight, c.rotation, c.boxX, c.boxY);
        auto shape = std::make_shared<Shape>();
        shape->graphics().beginGradientFill(c.type, {0x000000, 0xFFFFFF}, {1, 1}, {0, 255}, &box);
        shape->graphics().drawRect(0, 0, c.width, c.height);
        shape->graphics().endFill();
        BitmapData target(c.width, c.height, true, 0);
        target.draw(*shape);

        int wrong = 0;
        for (int y = 0; y < c.height; y += 3) {
            for (int x = 0; x < c.width; x += 3) {
                const uint32_t p = target.getPixel32(x, y);
                const double want = expectedGrey(c, box, x, y);
                if (p >> 24 != 0xFF || std::abs(double(p & 0xFF) - want) > 3) {
                    if (wrong++ < 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << p << std::dec
                                      << ", grey " << want << " expected";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
