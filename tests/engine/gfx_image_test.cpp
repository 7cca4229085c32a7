/*
 * Checks how images and stamps turn their settings into pixels. An image setter cleans its value,
 * skips the work when nothing changes, and otherwise rebuilds the buffer that render() draws onto
 * a target; the tests read that buffer or the target afterwards. A stamp is read through its
 * source or its rendered copy. Mirrored copies of image classes live in the static Image::_flips,
 * and FP keeps a bitmap cache, so the test that counts them empties both first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/FP.h"
#include "engine/Record.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Stamp.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

using namespace net::reruveruz;
using namespace net::reruveruz::graphics;

namespace {

std::shared_ptr<platform::BitmapData> solid(int w, int h, uint32_t argb) {
    return std::make_shared<platform::BitmapData>(w, h, true, argb);
}

// A 4 × 2 picture whose left half is red and right half blue.
std::shared_ptr<platform::BitmapData> halves() {
    auto b = solid(4, 2, 0xFFFF0000);
    b->fillRect(platform::Rectangle(2, 0, 2, 2), 0xFF0000FF);
    return b;
}

// Counts buffer rebuilds that reach the pixels.
struct CountingImage : Image {
    using Image::Image;
    // Counted only while unlocked, because setters may call updateBuffer under a lock, and the
    // base class then puts the work off until unlock().
    int rebuilds = 0;
    int clears = 0;
    void updateBuffer(bool clearBefore) override {
        if (!_locked) {
            ++rebuilds;
            if (clearBefore) ++clears;
        }
        Image::updateBuffer(clearBefore);
    }
};

platform::Point at(double x, double y) { return platform::Point(x, y); }

} // namespace

TEST(Images, TintTable) {
    // A null _tint means the pixels need no colour change. When multiplying, a channel's factor
    // works out as 1 − tinting × (1 − colour), so half-strength black gives 1 − 0.5 × 1 = 0.5.
    // When colorizing at full strength the factors drop to 0 and the colour comes in as offsets,
    // 255 for red.
    struct Case {
        const char* name;
        double alpha, tinting, mode;
        int32_t color;
        bool neutral;
        platform::ColorTransform expected;
    } cases[] = {
        {"no tint strength", 1, 0, 1, 0x123456, true, {}},
        {"white multiply", 1, 1, 0, 0xFFFFFF, true, {}},
        {"half alpha", 0.5, 1, 0, 0xFFFFFF, false, {1, 1, 1, 0.5}},
        {"colorize red", 1, 1, 1, 0xFF0000, false, {0, 0, 0, 1, 255, 0, 0}},
        {"half dark", 1, 0.5, 0, 0x000000, false, {0.5, 0.5, 0.5, 1}},
    };
    for (const Case& c : cases) {
        auto image = std::make_shared<Image>(solid(2, 2, 0x80808080));
        image->set_tintMode(c.mode);
        image->set_tinting(c.tinting);
        image->set_color(c.color);
        image->set_alpha(c.alpha);
        if (c.neutral) {
            EXPECT_EQ(image->_tint, nullptr) << c.name;
        } else {
            ASSERT_NE(image->_tint, nullptr) << c.name;
            EXPECT_EQ(*image->_tint, c.expected) << c.name;
        }
    }
    auto red = std::make_shared<Image>(solid(2, 2, 0x80336699));
    red->set_tintMode(1);
    red->set_color(0xFF0000);
    EXPECT_EQ(red->_buffer->getPixel32(1, 1), 0x80FF0000u) << "pure red, alpha kept";
}

TEST(Images, SettersClampMaskAndSkipRepeats) {
    auto image = std::make_shared<CountingImage>(solid(2, 2, 0xFFFFFFFF));
    image->rebuilds = 0;
    EXPECT_EQ(image->set_alpha(1.5), 1);
    EXPECT_EQ(image->rebuilds, 0) << "clamped to the alpha already held";
    image->set_alpha(-0.2);
    EXPECT_EQ(image->get_alpha(), 0);
    EXPECT_EQ(image->rebuilds, 1);
    // The top byte is masked off, so 0x123456 on its own afterwards is a repeat and adds no
    // rebuild to the two made by alpha and colour.
    image->set_color(0x7F123456);
    EXPECT_EQ(image->get_color(), 0x123456);
    image->set_color(0x123456);
    EXPECT_EQ(image->rebuilds, 2);

    // Both changes wait behind the lock. The request to clear must be remembered too, since
    // unlock() makes one call for the two setters and passes it on.
    image->lock();
    image->set_alpha(0.5);
    image->set_drawMask(solid(2, 2, 0xFFFFFFFF));
    EXPECT_EQ(image->rebuilds, 2);
    image->unlock();
    EXPECT_EQ(image->rebuilds, 3) << "one rebuild for the batch";
    EXPECT_EQ(image->clears, 1) << "with a clear, as the mask asked";
    try {
        image->setProperty("width", 3);
        ADD_FAILURE() << "width was written";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Can't set width on Image itself.");
    }
    EXPECT_THROW(Image{ImageSource{nullptr}}, platform::Error);
}

TEST(Images, ClipRectangles) {
    // A clip width of 0 stands for the full source width: it becomes 32, not the 24 pixels that
    // remain to the right of x = 8. The height of 16 is kept.
    auto clip = std::make_shared<platform::Rectangle>(8, 0, 0, 16);
    auto image = std::make_shared<Image>(solid(32, 32, 0xFF000000), clip);
    EXPECT_EQ(clip->width, 32) << "written into the caller's rectangle";
    EXPECT_EQ(image->get_width(), 32);
    EXPECT_EQ(image->get_height(), 16);
    EXPECT_EQ(image->get_clipRect(), clip);

    auto half =
        std::make_shared<Image>(solid(32, 32, 0xFF000000), std::make_shared<platform::Rectangle>(0, 0, 10.5, 5));
    // The width of 10.5 becomes a whole 11. The centred origin is half of that, 5.5, and takes no
    // account of scaleX.
    EXPECT_EQ(half->get_width(), 11);
    half->scaleX = 2;
    EXPECT_DOUBLE_EQ(half->get_scaledWidth(), 22);
    half->centerOO();
    EXPECT_EQ(half->originX, 5.5);
    EXPECT_EQ(half->x, 0);
}

TEST(Images, RenderPlainAndTransformed) {
    auto image = std::make_shared<Image>(halves());
    auto target = solid(10, 10, 0);
    image->x = 3;
    platform::Point point = at(1, 1), camera = at(2, 0);
    // The factors multiply to 2 × 0.5 = 1, so nothing needs transforming. The position is 3 + 1 −
    // 2 = 2 across and 0 + 1 − 0 = 1 down.
    image->scale = 2;
    image->scaleX = image->scaleY = 0.5; // still the plain copy
    image->render(*target, point, camera);
    EXPECT_EQ(target->getPixel32(2, 1), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(5, 2), 0xFF0000FFu);
    EXPECT_EQ(target->getPixel32(6, 1), 0u);

    // Turned a quarter anticlockwise about its centre, which stays put.
    auto square = std::make_shared<Image>(halves(), std::make_shared<platform::Rectangle>(1, 0, 2, 2));
    // The clip takes one red and one blue column. Centring gives an origin of (1, 1), so at (5, 5)
    // the square covers pixels 4 and 5 both ways, before and after the turn.
    square->centerOrigin();
    square->angle = 90;
    square->x = 5;
    square->y = 5;
    auto turned = solid(10, 10, 0);
    platform::Point origin = at(0, 0), still = at(0, 0);
    square->render(*turned, origin, still);
    EXPECT_EQ(turned->getPixel32(4, 4), 0xFF0000FFu) << "the blue right column is now on top";
    EXPECT_EQ(turned->getPixel32(5, 4), 0xFF0000FFu);
    EXPECT_EQ(turned->getPixel32(4, 5), 0xFFFF0000u);
    EXPECT_EQ(turned->getPixel32(5, 5), 0xFFFF0000u);
    EXPECT_EQ(turned->getPixel32(3, 4), 0u);
}

TEST(Images, FlippingSharesMirrorsOfImageClasses) {
    // Static because the captureless lambda writes to it. It also outlives the test body, hence
    // the reset below once the caches are empty.
    static int made = 0;
    static ImageClass cls{"test.Halves", [] {
                              ++made;
                              return halves();
                          }};
    Image::_flips.clear();
    FP::clearBitmapCache();
    made = 0;
    auto a = std::make_shared<Image>(cls);
    a->set_flipped(true);
    EXPECT_EQ(a->_buffer->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(a->_buffer->getPixel32(3, 1), 0xFFFF0000u);
    auto mirror = a->get_source();
    a->set_flipped(false);
    a->set_flipped(true);
    EXPECT_EQ(a->get_source(), mirror) << "one mirrored copy";
    // A second image of the same class finds both the bitmap and its mirror in the caches, so the
    // class's function has run once in all.
    auto b = std::make_shared<Image>(cls);
    b->set_flipped(true);
    EXPECT_EQ(b->get_source(), mirror) << "taken from the flip cache";
    EXPECT_EQ(made, 1);

    auto plain = std::make_shared<Image>(halves());
    plain->set_flipped(true);
    EXPECT_EQ(Image::_flips.size(), 1u) << "a bitmap source caches nothing";
    Image::_flips.clear();
}

TEST(Images, StaticConstructors) {
    // An alpha of 2 is clamped to 1.
    auto rect = Image::createRect(4, 2, 0xFF0000, 2);
    EXPECT_EQ(rect->get_width(), 4);
    EXPECT_EQ(rect->get_alpha(), 1);
    EXPECT_EQ(rect->_buffer->getPixel32(3, 1), 0xFFFF0000u);
    auto circle = Image::createCircle(10, 0x00FF00);
    EXPECT_EQ(circle->get_width(), 20);
    EXPECT_EQ(circle->get_height(), 20);
    EXPECT_EQ(circle->_buffer->getPixel32(10, 10), 0xFF00FF00u);
    EXPECT_EQ(circle->_buffer->getPixel32(0, 0) >> 24, 0u);
    // A row's centre lies half a pixel inside the ramp: row 0 is about 0.05 × 255 ≈ 13 and row 9
    // about 242, well within the bounds.
    auto gradient = Image::createGradient(10, 10, 5, 0, 5, 10, 0x000000, 0xFFFFFF);
    uint32_t top = gradient->_buffer->getPixel(5, 0) & 0xFF, bottom = gradient->_buffer->getPixel(5, 9) & 0xFF;
    EXPECT_LT(top, 40u);
    EXPECT_GT(bottom, 215u) << "dark at the top, light at the bottom";
    EXPECT_EQ(gradient->_buffer->getPixel(0, 5), gradient->_buffer->getPixel(9, 5)) << "no change across";
    // A purely horizontal ramp has a box one pixel high; it fills every row.
    auto across = Image::createGradient(60, 24, 0, 0, 60, 0, 0x000000, 0xFFFFFF);
    for (int y : {0, 12, 23}) {
        EXPECT_EQ(across->_buffer->getPixel32(1, y) >> 24, 0xFFu) << "row " << y;
        EXPECT_LT(across->_buffer->getPixel(1, y) & 0xFF, 20u) << "row " << y;
        EXPECT_GT(across->_buffer->getPixel(58, y) & 0xFF, 235u) << "row " << y;
    }
}

TEST(Stamps, PlainCopiesAtTheScrolledPosition) {
    auto stamp = std::make_shared<Stamp>(halves(), 110, 45);
    stamp->scrollX = stamp->scrollY = 0.5;
    auto target = solid(80, 40, 0);
    platform::Point point = at(0, 0), camera = at(100, 40);
    stamp->render(*target, point, camera);
    EXPECT_EQ(target->getPixel32(60, 25), 0xFFFF0000u) << "110 − 50, 45 − 20";
    EXPECT_EQ(target->getPixel32(63, 26), 0xFF0000FFu);

    // The alpha goes into the source pixels themselves, and the red stays in the colour bytes even
    // at alpha 0.
    struct Case {
        double alpha;
        uint32_t pixel;
    } cases[] = {{0.5, 0x80FF0000}, {1, 0xFFFF0000}, {0, 0x00FF0000}};
    for (const Case& c : cases)
        EXPECT_EQ(Stamp::createRect(3, 3, 0xFF0000, c.alpha)->get_source()->getPixel32(1, 1), c.pixel) << c.alpha;

    // Unlike an image, a stamp accepts a null source: rendering it raises no error and its width
    // is 0.
    Stamp none{ImageSource{nullptr}};
    auto blank = solid(4, 4, 0);
    none.render(*blank, point, camera);
    EXPECT_EQ(none.get_width(), 0);
    none.set_source(halves());
    none.set_source(nullptr);
    // The bounds don't tell whether a source is held: they stay 4 × 2 after it is taken away.
    EXPECT_EQ(none._sourceRect, platform::Rectangle(0, 0, 4, 2)) << "the old bounds stay";
}
