/*
 * Draws on canvases wider or taller than 2880 pixels and checks that the split into several
 * buffers does not show. The tests look at both sides of the seam at 2880, where a position has to
 * be turned into a buffer and an offset inside it. Filling, copying, drawing, texturing, shifting
 * and rendering are each run across that seam. Canvas::getPixel reads in canvas coordinates, while
 * a direct look into _buffers shows where a pixel was really stored. Colours are ARGB, and an
 * untouched pixel is 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/FP.h"
#include "engine/graphics/Canvas.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;
using graphics::Canvas;
using platform::BitmapData;
using platform::Point;
using platform::Rectangle;

namespace {

struct BufferShape {
    int32_t width, height;
    // Row by row, left to right: on a canvas of two by two buffers, index 2 is the lower left one.
    std::vector<std::pair<int, int>> sizes; // buffers in index order
};

// A graphic that paints one opaque pixel at its render point.
class Dot : public Graphic {
public:
    // Uses the same sum as a real graphic, point plus own position minus camera, so the pixel
    // shows which point and camera the canvas passed in.
    void render(BitmapData& target, Point& point, Point& camera) override {
        target.setPixel32(int(point.x + x - camera.x), int(point.y + y - camera.y), 0xFF00FF00);
    }
};

} // namespace

TEST(CanvasTest, SplitsIntoBuffersOfAtMost2880) {
    // 3000 leaves a rest of 120 beside the full 2880. 5760 is exactly two buffers with no empty
    // third, 2881 needs a second buffer one pixel high, and a width of 0 gives no buffer at all.
    const BufferShape cases[] = {
        {100, 50, {{100, 50}}},
        {3000, 100, {{2880, 100}, {120, 100}}},
        {100, 5760, {{100, 2880}, {100, 2880}}},
        {2880, 2881, {{2880, 2880}, {2880, 1}}},
        {0, 10, {}},
    };
    for (const auto& c : cases) {
        Canvas canvas(c.width, c.height);
        ASSERT_EQ(canvas._buffers.size(), c.sizes.size()) << c.width << "x" << c.height;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(canvas._buffers[i]->width(), c.sizes[i].first) << c.width << "x" << c.height << " #" << i;
            EXPECT_EQ(canvas._buffers[i]->height(), c.sizes[i].second) << c.width << "x" << c.height << " #" << i;
            EXPECT_TRUE(canvas._buffers[i]->transparent());
        }
        EXPECT_EQ(canvas.get_width(), c.width);
        EXPECT_EQ(canvas.get_height(), c.height);
    }
    Canvas wide(3000, 100);
    // _ref holds one pixel per buffer, and its value is the index of the buffer at that column and
    // row.
    EXPECT_EQ(wide._ref->getPixel(0, 0), 0u);
    EXPECT_EQ(wide._ref->getPixel(1, 0), 1u);
}

TEST(CanvasTest, PixelsAcrossTheBufferBorder) {
    Canvas canvas(3000, 3000);
    ASSERT_EQ(canvas._buffers.size(), 4u);
    struct Case {
        int32_t x, y;
        size_t buffer;
        int bx, by;
    };
    // Subtract 2880 for each full buffer passed: 2900 is column 20 of the next buffer, and (2999,
    // 2999) is (119, 119) in buffer 3.
    const Case cases[] = {
        {2000, 10, 0, 2000, 10}, {2879, 10, 0, 2879, 10}, {2880, 10, 1, 0, 10},
        {2900, 10, 1, 20, 10},   {10, 2900, 2, 10, 20},   {2999, 2999, 3, 119, 119},
    };
    // The colour goes up by one with each case, so a value left by an earlier case cannot pass for
    // the new one.
    uint32_t color = 0x80123456;
    for (const auto& c : cases) {
        canvas.setPixel(c.x, c.y, color);
        EXPECT_EQ(canvas._buffers[c.buffer]->getPixel32(c.bx, c.by), color) << c.x << "," << c.y;
        EXPECT_EQ(canvas.getPixel(c.x, c.y), color) << "alpha is written unchanged";
        ++color;
    }
}

TEST(CanvasTest, PixelsOutsideTheCanvasTouchNoBuffer) {
    // Without a bounds check these would be looked up as buffer 0 at a
    // wrapped position and overwrite a pixel that belongs elsewhere.
    Canvas canvas(3000, 100);
    // 8660 minus three times 2880 is 20, a column that exists in buffer 0; -2860 would wrap to 20
    // as well. 3000 is the first column past the right edge.
    const std::pair<int32_t, int32_t> outside[] = {{3000, 5}, {5800, 5}, {8660, 5}, {20, 100}, {20, 2900},
                                                    {-1, 5},   {5, -1},   {-2860, 5}};
    for (auto [x, y] : outside) {
        canvas.setPixel(x, y, 0xFFFF0000);
        EXPECT_EQ(canvas.getPixel(x, y), 0u) << x << "," << y;
    }
    // getPixel answers 0 outside the canvas in any case, so only a look at the stored pixels shows
    // that nothing was written.
    for (const auto& buffer : canvas._buffers)
        for (uint32_t p : buffer->pixels()) ASSERT_EQ(p, 0u);
    // The last column is narrower than the limit: its right edge is the canvas's.
    canvas.setPixel(2999, 99, 0xFF0000FF);
    EXPECT_EQ(canvas.getPixel(2999, 99), 0xFF0000FFu);
}

TEST(CanvasTest, FillChoosesTheStoredValueFromAlpha) {
    struct Case {
        double alpha;
        uint32_t expected;
    };
    // Alpha is limited to 0 to 1 and scaled to a byte: 0.5 becomes 0x80. At 0 or below the whole
    // pixel becomes 0, colour included.
    const Case cases[] = {{1, 0xFFFF0000}, {2, 0xFFFF0000}, {0.5, 0x80FF0000}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Canvas canvas(3000, 10);
        // A green pixel lies under the fill, so that blending would show as a mixed colour.
        canvas.setPixel(2870, 5, 0xFF00FF00);
        // Covers columns 2860 to 2899, which makes 2900 the first one outside.
        canvas.fill(Rectangle(2860, 0, 40, 10), 0xFF0000, c.alpha);
        // Both sides of the seam, and pixels are replaced, not blended.
        EXPECT_EQ(canvas.getPixel(2870, 5), c.expected) << c.alpha;
        EXPECT_EQ(canvas.getPixel(2890, 5), c.expected) << c.alpha;
        EXPECT_EQ(canvas.getPixel(2850, 5), 0u);
        EXPECT_EQ(canvas.getPixel(2900, 5), 0u);
    }
}

TEST(CanvasTest, DrawRectReplacesWhenOpaqueAndBlendsWhenTranslucent) {
    Canvas canvas(3000, 10);
    canvas.fill(Rectangle(0, 0, 3000, 10), 0x0000FF, 1);
    canvas.drawRect(Rectangle(2870, 0, 20, 10), 0xFF0000, 1);
    EXPECT_EQ(canvas.getPixel(2875, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.getPixel(2885, 5), 0xFFFF0000u);

    canvas.fill(Rectangle(0, 0, 3000, 10), 0x0000FF, 1);
    // Half red over opaque blue gives about 128 red and 127 blue and stays opaque. The margin of 2
    // below allows for rounding.
    canvas.drawRect(Rectangle(2870, 0, 20, 10), 0xFF0000, 0.5);
    for (int32_t x : {2875, 2885}) {
        uint32_t p = canvas.getPixel(x, 5);
        EXPECT_EQ(p >> 24, 0xFFu) << x;
        EXPECT_NEAR(double((p >> 16) & 0xFF), 128, 2) << x;
        EXPECT_NEAR(double(p & 0xFF), 127, 2) << x;
    }
    EXPECT_EQ(canvas.getPixel(2865, 5), 0xFF0000FFu);
}

TEST(CanvasTest, CopyPixelsReachesEveryBufferTheDestinationCovers) {
    Canvas canvas(3000, 10);
    BitmapData source(20, 20, true, 0xFFABCDEF);
    // The source is 20 pixels high and the canvas 10, so the lower half is cut off; across, it
    // fills columns 2870 to 2889, ten on each side of the seam.
    canvas.copyPixels(source, source.rect(), Point(2870, 0));
    EXPECT_EQ(canvas.getPixel(2870, 0), 0xFFABCDEFu);
    EXPECT_EQ(canvas.getPixel(2879, 9), 0xFFABCDEFu);
    EXPECT_EQ(canvas.getPixel(2880, 0), 0xFFABCDEFu);
    EXPECT_EQ(canvas.getPixel(2889, 9), 0xFFABCDEFu);
    EXPECT_EQ(canvas.getPixel(2890, 0), 0u);
    EXPECT_EQ(canvas.getPixel(2869, 0), 0u);

    // A destination partly left of the canvas, and one wholly beyond it.
    canvas.copyPixels(source, source.rect(), Point(-15, 0));
    // Shifted 15 to the left, only source columns 15 to 19 remain, and they land on columns 0 to
    // 4.
    EXPECT_EQ(canvas.getPixel(4, 0), 0xFFABCDEFu);
    EXPECT_EQ(canvas.getPixel(5, 0), 0u);
    canvas.copyPixels(source, source.rect(), Point(9000, 0));
    EXPECT_EQ(canvas._buffers[0]->getPixel32(0, 0), 0xFFABCDEFu) << "unchanged";
}

TEST(CanvasTest, DrawMergesAlphaOnEveryBuffer) {
    Canvas canvas(3000, 10);
    canvas.fill(Rectangle(0, 0, 3000, 10), 0x0000FF, 1);
    BitmapData source(20, 10, true, 0);
    // Only the left half is red. Drawn at 2875, it covers 2875 to 2884 and so crosses the seam,
    // while the transparent half starts at 2885.
    source.fillRect(Rectangle(0, 0, 10, 10), 0xFFFF0000);
    canvas.draw(2875, 0, source);
    EXPECT_EQ(canvas.getPixel(2879, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.getPixel(2884, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.getPixel(2885, 5), 0xFF0000FFu) << "transparent source pixels leave the canvas alone";
    // The rectangle picks a part of the source, so just 2 by 2 pixels are drawn.
    Rectangle part(0, 0, 2, 2);
    canvas.draw(0, 0, source, &part);
    EXPECT_EQ(canvas.getPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.getPixel(2, 2), 0xFF0000FFu);
}

TEST(CanvasTest, FillTextureRepeatsFromTheRectangleCorner) {
    Canvas canvas(3000, 4);
    auto texture = std::make_shared<BitmapData>(2, 1, true, 0xFF000000);
    texture->setPixel32(1, 0, 0xFFFFFFFF);
    // The corner is at an odd column, so counting from the canvas's edge would swap black and
    // white. Column 2880 is the sixth of the rectangle and must be white: the pattern goes on
    // across the seam and does not restart with the second buffer.
    canvas.fillTexture(Rectangle(2875, 0, 10, 4), texture);
    for (int32_t x = 2875; x < 2885; ++x)
        EXPECT_EQ(canvas.getPixel(x, 2), (x - 2875) % 2 ? 0xFFFFFFFFu : 0xFF000000u) << x;
    EXPECT_EQ(canvas.getPixel(2874, 2), 0u);
    EXPECT_EQ(canvas.getPixel(2885, 2), 0u);
}

TEST(CanvasTest, RenderPlacesEveryBufferAtItsOffset) {
    Canvas canvas(3000, 4);
    // Two neighbours on either side of the seam have to stay neighbours on the target.
    canvas.setPixel(2879, 1, 0xFF112233);
    canvas.setPixel(2880, 1, 0xFF445566);
    canvas.x = 3;
    BitmapData target(3100, 8, true, 0);
    Point point(10, 2), camera(5, 1);
    canvas.render(target, point, camera);
    // (10 + 3 − 5, 2 + 0 − 1) = (8, 1) is the canvas's corner.
    EXPECT_EQ(target.getPixel32(2887, 2), 0xFF112233u);
    // Canvas column 2880 plus the corner at 8 gives 2888, and row 1 plus 1 gives 2.
    EXPECT_EQ(target.getPixel32(2888, 2), 0xFF445566u);
    EXPECT_EQ(point.x, 10) << "the caller's point is left alone";
}

TEST(CanvasTest, TintSettersAndRendering) {
    Canvas canvas(4, 4);
    // Bits above the 24 colour bits are dropped. What remains is white, which changes nothing, so
    // no tint is set up.
    EXPECT_EQ(canvas.set_color(0x1FFFFFF), 0xFFFFFFu);
    EXPECT_EQ(canvas._tint, nullptr);
    EXPECT_EQ(canvas.set_alpha(2), 1);
    EXPECT_EQ(canvas.set_alpha(-1), 0);
    EXPECT_EQ(canvas.set_alpha(std::nan("")), 0) << "never a NaN multiplier";
    EXPECT_EQ(canvas.get_alpha(), 0);
    EXPECT_NE(canvas._tint, nullptr);
    // Goes through a real tint first, so that the return to alpha 1 has something to remove.
    canvas.set_alpha(0.5);
    canvas.set_alpha(1);
    EXPECT_EQ(canvas._tint, nullptr) << "neutral again: back to the plain copy";

    canvas.fill(Rectangle(0, 0, 4, 4), 0xFFFFFF, 1);
    canvas.set_color(0xFF0000);
    // _tint is null or points at the canvas's own transform, which holds one multiplier per
    // channel: FF gives 1 and 00 gives 0.
    EXPECT_EQ(canvas._tint, &canvas._colorTransform);
    EXPECT_EQ(canvas._colorTransform.redMultiplier, 1);
    EXPECT_EQ(canvas._colorTransform.greenMultiplier, 0);
    BitmapData target(4, 4, true, 0);
    Point point, camera;
    canvas.render(target, point, camera);
    EXPECT_EQ(target.getPixel32(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.getPixel(1, 1), 0xFFFFFFFFu) << "the buffers keep the untinted picture";
}

TEST(CanvasTest, DrawGraphicAndShift) {
    Canvas canvas(3000, 4);
    Dot dot;
    dot.x = 5;
    canvas.drawGraphic(2870, 1, dot);
    EXPECT_EQ(canvas.getPixel(2875, 1), 0xFF00FF00u);
    // 2880 plus the dot's own x of 5 is canvas column 2885, which is column 5 of the second
    // buffer.
    canvas.drawGraphic(2880, 2, dot);
    EXPECT_EQ(canvas.getPixel(2885, 2), 0xFF00FF00u) << "lands in the second buffer at its offset";

    Canvas small(8, 2);
    small.setPixel(1, 0, 0xFF0000FF);
    small.shift(2, 0);
    EXPECT_EQ(small.getPixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(small.getPixel(1, 0), 0xFF0000FFu) << "pixels the shifted picture does not cover are kept";
}

// A shift reads the picture as it was before the shift began: a buffer
// already moved must not be copied again into its neighbour.
TEST(CanvasTest, ShiftAcrossTheBufferBorderMovesThePictureOnce) {
    struct Case {
        int32_t dx, dy;
    } cases[] = {{10, 0}, {-10, 0}, {0, 3}, {7, -2}};
    for (const Case& c : cases) {
        Canvas canvas(3000, 12);
        // One pixel lies well left of the seam and the others five to each side of it, so a shift
        // by 10 either way carries one across.
        const int32_t xs[] = {2860, 2875, 2885};
        for (int32_t x : xs) canvas.setPixel(x, 5, 0xFF0000FF);
        canvas.shift(c.dx, c.dy);
        // The window holds each start and each target, from 2850 to 2895, so a stray extra copy
        // near the seam is caught too.
        for (int32_t x = 2840; x < 2910; ++x) {
            for (int32_t y = 0; y < 12; ++y) {
                bool lit = canvas.getPixel(x, y) == 0xFF0000FFu;
                bool want = false;
                // A pixel should be lit at a start or at a start moved by the shift. Starts stay
                // lit because the transparent parts of the moved picture erase nothing.
                for (int32_t from : xs)
                    want = want || (x == from && y == 5) || (x == from + c.dx && y == 5 + c.dy);
                ASSERT_EQ(lit, want) << "shift " << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
    }
}
