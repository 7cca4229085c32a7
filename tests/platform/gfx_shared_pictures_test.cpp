/*
 * Tests a store of small prerendered rasters that lets copies of a picture be shown without
 * drawing each one anew. Positions are rounded to eighths of a pixel, so the scale, the pixels and
 * the remaining fraction decide whether two copies share a raster. The first test goes through a
 * stage and compares composed pixels, using the store from local(), while the others call the
 * store's rules and its budget directly.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/FrameCompare.h"
#include "platform/Stage.h"
#include "platform/detail/SharedPictures.h"

using namespace platform;
using detail::SharedPictures;

namespace {

// A 16 × 16 ring whose colour runs across it: any shift of the raster shows.
std::shared_ptr<BitmapData> ring() {
    // The channels reach at most 15 * 15 = 225 and 15 * 9 = 135, so neither spills into its
    // neighbour.
    auto data = std::make_shared<BitmapData>(16, 16, true, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5);
            if (d < 7 && d > 3) data->setPixel32(x, y, 0xE0000000u | uint32_t(x * 15) << 16 | uint32_t(y * 9) << 8);
        }
    return data;
}

// At 0.9 the 16 pixels cover 14.4, which keeps the bitmap off the one-to-one case that suits()
// turns down.
std::shared_ptr<Bitmap> shown(const std::shared_ptr<BitmapData>& data, double x, double y) {
    auto bitmap = std::make_shared<Bitmap>(data, "never", true);
    bitmap->setScaleX(0.9);
    bitmap->setScaleY(0.9);
    bitmap->setX(x);
    bitmap->setY(y);
    return bitmap;
}

// Whether the 20 × 20 pixels from (x0, y) and from (x1, y) are the same.
bool sameBlock(const Stage& stage, int x0, int x1, int y) {
    // The stride comes in bytes and is divided by 4 to step in whole pixels. Nothing is clipped
    // here: both blocks must lie inside the frame.
    const uint32_t* f = stage.frameData();
    const int stride = stage.frameStride() / 4;
    for (int j = y; j < y + 20; ++j)
        for (int i = 0; i < 20; ++i)
            if (f[j * stride + x0 + i] != f[j * stride + x1 + i]) return false;
    return true;
}

} // namespace

TEST(GfxSharedPictures, CopiesOnOneEighthOfAPixelShareOneRasterAndShowTheSamePixels) {
    // The count checked below is exact, so rasters left by earlier frames must go first.
    SharedPictures::local().clear();
    auto stage = std::make_shared<Stage>(200, 60);
    stage->setColor(0xFFFFFF);
    const auto data = ring();
    // 0.30 and 0.31 of a pixel both lie nearest to 2/8; 0.97 lies nearest
    // to the next whole pixel.
    stage->addChild(shown(data, 10.30, 20));
    stage->addChild(shown(data, 60.31, 20));
    stage->addChild(shown(data, 110.97, 20));
    stage->addChild(shown(data, 161, 20));
    // Another object with equal pixels takes the same raster too.
    stage->addChild(shown(ring(), 36.3, 20));
    frametest::FrameCompare cmp;
    ASSERT_TRUE(cmp.check(*stage, "first frame"));
    // Each block starts two pixels left of and above its copy's whole position: 8 for 10.30, 58
    // for 60.31, and 109 for 110.97, which rounds up to 111.
    EXPECT_TRUE(sameBlock(*stage, 8, 58, 18));
    EXPECT_TRUE(sameBlock(*stage, 108 + 1, 159, 18));
    EXPECT_TRUE(sameBlock(*stage, 8, 34, 18));
    EXPECT_FALSE(sameBlock(*stage, 8, 159, 18)) << "a different fraction is a different raster";
    // Five copies need two rasters, one for the fraction 2/8 and one for 0. This is counted before
    // the glider adds fractions of its own.
    EXPECT_EQ(SharedPictures::local().count(), 2u);

    // Gliding, the copies still compose by areas to the whole picture.
    auto glider = shown(data, 20, 5);
    stage->addChild(glider);
    for (int frame = 0; frame < 24; ++frame) {
        // Each frame lands on another fraction: in frame 1, 20.37 becomes 20 3/8 and 5.11 becomes
        // 5 1/8.
        glider->setX(20 + 0.37 * frame);
        glider->setY(5 + 0.11 * frame);
        EXPECT_TRUE(cmp.check(*stage, "frame " + std::to_string(frame)));
    }
    EXPECT_EQ(cmp.mismatches, 0);
}

TEST(GfxSharedPictures, TakesSmallPicturesScaledAlongTheAxesAndPutsThemOnTheGrid) {
    // A scale of 3.9 makes 16 pixels 62.4 wide, so that case is refused for its margins alone.
    const Rectangle sixteen(0, 0, 16, 16);
    struct Case {
        Matrix m;
        bool suits;
    } cases[] = {
        {Matrix(0.9, 0, 0, 0.9, 10.3, 4), true},
        {Matrix(-0.5, 0, 0, 2, 10.3, 4), true},   // mirrored and stretched
        {Matrix(1, 0, 0, 1, 10.3, 4), false},     // one to one: laid straight
        {Matrix(0.9, 0.1, 0, 0.9, 10.3, 4), false}, // turned: resampled
        {Matrix(3.9, 0, 0, 3.9, 10.3, 4), false},   // with its margins past 64 × 64
        {Matrix(0.9, 0, 0, 0.9, INFINITY, 4), false},
        {Matrix(0.9, 0, 0, 0.9, 10.3, -1e12), false}, // where eighths are lost to rounding
    };
    for (const Case& c : cases) EXPECT_EQ(SharedPictures::suits(c.m, sixteen), c.suits) << c.m.a << " " << c.m.b;

    // The whole part is rounded down, so the step stays within 0 to 7 even left of zero: -0.3 goes
    // to -0.25, which is -1 + 6/8. A tie goes up: 2.0625 is 16.5 eighths and becomes 17, or 2 1/8.
    struct Place {
        double t, whole;
        int step;
    } places[] = {{10.30, 10, 2}, {10.97, 11, 0}, {-0.3, -1, 6}, {2.0625, 2, 1}, {5, 5, 0}};
    for (const Place& p : places) {
        SharedPictures::Key key;
        double wholeX = 0, wholeY = 0;
        const Matrix m = SharedPictures::onGrid(Matrix(0.9, 0, 0, 0.9, p.t, p.t), key, wholeX, wholeY);
        EXPECT_EQ(wholeX, p.whole) << p.t;
        EXPECT_EQ(key.stepX, p.step) << p.t;
        EXPECT_EQ(key.stepY, p.step) << p.t;
        // Eighths are exact in binary, so the doubles can be compared for equality.
        EXPECT_EQ(m.tx, p.whole + p.step / 8.0) << p.t;
    }
}

TEST(GfxSharedPictures, KeepsToItsBudgetLettingTheLeastRecentlyUsedGo) {
    SharedPictures store;
    auto key = [](int i) {
        SharedPictures::Key k;
        k.version = uint64_t(i);
        k.a = k.d = 0.5;
        return k;
    };
    ASSERT_NE(store.make(key(0), 64, 64, 0, 0), nullptr);
    ASSERT_NE(store.make(key(1), 64, 64, 0, 0), nullptr);
    // Each 64 × 64 picture takes 16384 bytes at four bytes a pixel; room is how many of them fit.
    const size_t room = SharedPictures::kBudget / (64 * 64 * 4);
    for (int i = 2; i < int(room) + 40; ++i) {
        // Looking a picture up counts as using it. Without this call key 0 would be the oldest and
        // go before key 1.
        ASSERT_NE(store.find(key(0)), nullptr) << "used every time, it stays";
        ASSERT_NE(store.make(key(i), 64, 64, 0, 0), nullptr);
        EXPECT_LE(store.bytes(), SharedPictures::kBudget);
    }
    EXPECT_EQ(store.find(key(1)), nullptr) << "the least recently used went first";
    EXPECT_EQ(store.count(), room);

    // A new picture for a key replaces the old one, cleared.
    const SharedPictures::Picture* p = store.make(key(0), 3, 2, -1, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(store.find(key(0)), p);
    EXPECT_EQ(p->width, 3);
    // Cairo asks for a flush before a surface's memory is read directly.
    cairo_surface_flush(p->surface);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(p->surface));
    EXPECT_EQ(px[0] | px[1] | px[2], 0u);
    EXPECT_EQ(store.count(), room);
}
