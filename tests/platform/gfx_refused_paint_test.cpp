#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/detail/Cairo.h"

using namespace platform;

// Each test plants a paint that cairo refuses where the game could meet one
// and checks that what lies above it still shows, on the frame it happened
// in and on those after: a refusal leaves the context painted on in error,
// often the surface under it too, and neither draws anything more.

namespace {

uint32_t framePixel(const Stage& s, int x, int y) {
    return s.frameData()[size_t(y) * (s.frameStride() / 4) + x];
}

std::shared_ptr<Shape> box(uint32_t rgb, double x, double y, double w, double h) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

constexpr uint32_t kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kRed = 0xFFFF0000;

// A red picture shrunk a million times, past what cairo's fixed-point
// numbers sample: cairo refuses it as it would any paint no check foresaw.
void paintRefused(cairo_t* cr) {
    cairo_surface_t* dot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* red = cairo_create(dot);
    cairo_set_source_rgb(red, 1, 0, 0);
    cairo_paint(red);
    cairo_destroy(red);
    cairo_save(cr);
    cairo_set_source_surface(cr, dot, 0, 0);
    cairo_matrix_t shrink;
    cairo_matrix_init_scale(&shrink, 1e6, 1e6);
    cairo_pattern_set_matrix(cairo_get_source(cr), &shrink);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(dot);
}

// An object cairo refuses to paint the next `refusals` times (a refusal of
// the moment, such as memory running short), and that paints nothing after.
class Refusing : public DisplayObject {
public:
    mutable int refusals = 0;

protected:
    Rectangle contentBounds(bool) const override { return {0, 0, 8, 8}; }
    uint64_t contentKey() const override { return 1; }
    void renderContent(detail::RenderState& st) const override {
        if (refusals <= 0) return;
        --refusals;
        paintRefused(st.cr);
    }
};

} // namespace

TEST(GfxRefusedPaint, APaintRefusedOnTheFrameIsDrawnAgainAndSpoilsNoLaterFrame) {
    for (bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "composed in the window's pixels" : "composed in its own");
        auto stage = std::make_shared<Stage>(8, 8);
        stage->setColor(0xFFFFFF);
        std::vector<uint32_t> window(8 * 8);
        if (inWindow) stage->composeIn(window.data(), 8 * 4);
        auto refusing = std::make_shared<Refusing>();
        auto above = box(0x0000FF, 1, 1, 2, 2);
        stage->addChild(box(0x00FF00, 0, 7, 8, 1)); // below it
        stage->addChild(refusing);
        stage->addChild(above);

        refusing->refusals = 1;
        stage->render(); // the first frame, composed whole
        EXPECT_EQ(framePixel(*stage, 1, 1), kBlue);
        EXPECT_EQ(framePixel(*stage, 7, 7), kGreen);

        refusing->refusals = 1;
        above->setX(4);
        stage->render(); // the box's old and new areas alone
        EXPECT_EQ(framePixel(*stage, 4, 1), kBlue);
        EXPECT_EQ(framePixel(*stage, 1, 1), kWhite);
        EXPECT_EQ(framePixel(*stage, 7, 7), kGreen);

        above->setY(4);
        stage->render(); // the frames after draw on as before
        EXPECT_EQ(framePixel(*stage, 5, 5), kBlue);
        EXPECT_EQ(framePixel(*stage, 4, 1), kWhite);

        // Refused in the frame and again in its whole redraw: that frame
        // shows what lies below the refusal, and the next one, composed as
        // the game's loop composes frames (only when asked for), shows it
        // all though nothing moved since. The refusing object moves too, so
        // that the frame paints it.
        refusing->refusals = 2;
        refusing->setX(1);
        above->setX(1);
        stage->render();
        EXPECT_EQ(framePixel(*stage, 7, 7), kGreen);
        EXPECT_EQ(framePixel(*stage, 5, 5), kWhite);
        ASSERT_TRUE(stage->needsRender());
        stage->render();
        EXPECT_EQ(framePixel(*stage, 1, 4), kBlue);
        EXPECT_EQ(framePixel(*stage, 5, 5), kWhite);
        EXPECT_EQ(framePixel(*stage, 7, 7), kGreen);
        EXPECT_EQ(stage->lastDamage(), std::vector<Rectangle>{Rectangle(0, 0, 8, 8)}); // all of it to the window
        if (inWindow) {
            EXPECT_EQ(stage->frameData(), window.data()); // drawn again in the same pixels
        }
    }
}

TEST(GfxRefusedPaint, ABitmapWhoseDrawingWasRefusedKeepsItsPixelsAndSpoilsNoFrame) {
    // Opaque: cairo lays it on the frame, our own loops do not.
    auto pixels = std::make_shared<BitmapData>(8, 8, false, 0x00FF00);
    auto refusing = std::make_shared<Refusing>();
    refusing->refusals = 1;
    pixels->draw(*refusing);
    EXPECT_EQ(pixels->getPixel32(3, 3), kGreen);
    // Drawn into again, it takes the drawing.
    const Matrix corner(1, 0, 0, 1, 6, 6);
    pixels->draw(*box(0xFF0000, 0, 0, 2, 2), &corner);
    EXPECT_EQ(pixels->getPixel32(6, 6), kRed);

    auto stage = std::make_shared<Stage>(8, 8);
    stage->addChild(std::make_shared<Bitmap>(pixels));
    auto above = box(0x0000FF, 1, 1, 2, 2);
    stage->addChild(above);
    stage->render(); // composed whole
    EXPECT_EQ(framePixel(*stage, 1, 1), kBlue);
    EXPECT_EQ(framePixel(*stage, 6, 6), kRed);
    above->setX(3);
    stage->render(); // the box's areas alone, the bitmap laid in them
    EXPECT_EQ(framePixel(*stage, 3, 1), kBlue);
    EXPECT_EQ(framePixel(*stage, 1, 1), kGreen);
}

TEST(GfxRefusedPaint, FillsShrunkPastWhatCairoSamplesAreLeftOut) {
    // Each too large to keep as a picture: painted straight on the frame.
    auto pixels = std::make_shared<BitmapData>(16, 16, false, 0xFF0000);
    Matrix tiny(2e-5, 0, 0, 2e-5, 1.3, 1.7);
    auto bitmapFill = std::make_shared<Shape>();
    bitmapFill->graphics().beginBitmapFill(pixels, &tiny, false, true);
    bitmapFill->graphics().drawRect(0, 0, 5000, 8);
    bitmapFill->graphics().endFill();
    Matrix point;
    point.createGradientBox(1e-6, 1e-6, 0, 2, 2);
    auto gradient = std::make_shared<Shape>();
    gradient->graphics().beginGradientFill("radial", {0xFF0000, 0xFF0000}, {1, 1}, {0, 255}, &point);
    gradient->graphics().drawRect(0, 0, 5000, 8);
    gradient->graphics().endFill();

    auto stage = std::make_shared<Stage>(8, 8);
    stage->setColor(0xFFFFFF);
    auto above = box(0x0000FF, 1, 1, 2, 2);
    for (const auto& shrunk : {bitmapFill, gradient}) {
        SCOPED_TRACE(shrunk == bitmapFill ? "bitmap fill" : "radial gradient");
        stage->removeChildren();
        stage->addChild(shrunk);
        stage->addChild(above);
        above->setX(1);
        stage->renderAll();
        EXPECT_EQ(framePixel(*stage, 1, 1), kBlue);
        EXPECT_EQ(framePixel(*stage, 6, 6), kWhite); // left out, as an object shrunk so far
        above->setX(4);
        stage->render(); // the box's areas alone
        EXPECT_EQ(framePixel(*stage, 4, 1), kBlue);
        EXPECT_EQ(framePixel(*stage, 1, 1), kWhite);
    }
}
