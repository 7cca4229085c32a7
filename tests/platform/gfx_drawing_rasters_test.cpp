#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrameCompare.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/detail/DrawingRasters.h"

using namespace platform;
using detail::DrawingRasters;

namespace {

struct Surface {
    cairo_surface_t* s;
    Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(s); }
    bool samePixels(const Surface& o) const {
        cairo_surface_flush(s);
        cairo_surface_flush(o.s);
        const int h = cairo_image_surface_get_height(s);
        return h == cairo_image_surface_get_height(o.s) &&
               std::memcmp(cairo_image_surface_get_data(s), cairo_image_surface_get_data(o.s),
                           size_t(cairo_image_surface_get_stride(s)) * size_t(h)) == 0;
    }
};

DrawingRasters::Key keyOf(uint64_t content, double tx, int side) {
    DrawingRasters::Key key;
    key.content = content;
    key.toPicture = Matrix(1, 0, 0, 1, tx, tx);
    key.width = key.height = side;
    return key;
}

// A pulsing piece: a disc and a bar, drawn about the shape's own origin.
void pulse(Graphics& g, double size) {
    g.clear();
    g.beginFill(0x17BF4E, 1);
    g.drawCircle(0, 0, 6 + size);
    g.endFill();
    g.beginFill(0xFFFFFF, 1);
    g.drawRect(-1, -4 - size, 2, 8 + 2 * size);
    g.endFill();
}

// The 24 × 24 pixels round (x, y) of the stage's frame.
std::string block(const Stage& stage, int x, int y) {
    std::string out;
    const uint32_t* f = stage.frameData();
    const int stride = stage.frameStride() / 4;
    for (int j = y - 12; j < y + 12; ++j)
        out.append(reinterpret_cast<const char*>(f + j * stride + x - 12), 24 * 4);
    return out;
}

} // namespace

TEST(GfxDrawingRasters, KeepsARasterByWhatItShowsAndWhereItFallsOnThePixels) {
    DrawingRasters store;
    int drawn = 0;
    auto disc = [&](double r) {
        return [&drawn, r](cairo_t* cr) {
            ++drawn;
            cairo_arc(cr, 8.3, 8.3, r, 0, 6.3);
            cairo_fill(cr);
        };
    };
    Surface first(16, 16), again(16, 16);
    ASSERT_TRUE(store.fill(keyOf(1, 0.5, 16), first.s, disc(5)));
    ASSERT_TRUE(store.fill(keyOf(1, 0.5, 16), again.s, disc(5)));
    EXPECT_EQ(drawn, 1) << "the same drawing at the same place is copied";
    EXPECT_TRUE(again.samePixels(first));

    // Any part of the key apart is a raster of its own.
    struct Case {
        const char* what;
        DrawingRasters::Key key;
    };
    DrawingRasters::Key tinted = keyOf(1, 0.5, 16);
    tinted.colorTransform.redMultiplier = 0.5;
    const Case cases[] = {{"other content", keyOf(2, 0.5, 16)},
                          {"another fraction of a pixel", keyOf(1, 0.75, 16)},
                          {"other colours", tinted},
                          {"another size", keyOf(1, 0.5, 17)}};
    for (const Case& c : cases) {
        Surface s(c.key.width, c.key.height);
        const int before = drawn;
        EXPECT_TRUE(store.fill(c.key, s.s, disc(5)));
        EXPECT_EQ(drawn, before + 1) << c.what;
    }

    // Too large to keep: left to the caller, nothing drawn.
    Surface large(200, 200);
    const int before = drawn;
    EXPECT_FALSE(store.fill(keyOf(3, 0, 200), large.s, disc(5)));
    EXPECT_EQ(drawn, before);

    // Past its count the least recently used goes.
    store.clear();
    for (uint64_t k = 0; k <= DrawingRasters::kKept; ++k) {
        Surface s(16, 16);
        store.fill(keyOf(100 + k, 0, 16), s.s, disc(4));
    }
    EXPECT_EQ(store.count(), DrawingRasters::kKept);
    const int beforeOldest = drawn;
    Surface s(16, 16);
    store.fill(keyOf(100, 0, 16), s.s, disc(4));
    EXPECT_EQ(drawn, beforeOldest + 1);
}

TEST(GfxDrawingRasters, ShapesPulsingInStepShowWhatEachDrawnAloneShows) {
    DrawingRasters::local().clear();
    // Pieces a whole number of pixels apart under a layer half a pixel off
    // the grid, as a level lays its corner pieces, and one a twentieth of a
    // pixel off the others, its raster of the same size as theirs.
    const double places[] = {30, 90, 150, 210.05};
    auto scene = [](std::initializer_list<double> xs, std::vector<std::shared_ptr<Shape>>& pieces) {
        auto stage = std::make_shared<Stage>(260, 60);
        stage->setColor(0xF0F0F0);
        auto layer = std::make_shared<Sprite>();
        layer->setX(0.5);
        layer->setY(0.5);
        stage->addChild(layer);
        for (double x : xs) {
            auto piece = std::make_shared<Shape>();
            piece->setX(x);
            piece->setY(30);
            layer->addChild(piece);
            pieces.push_back(piece);
        }
        return stage;
    };
    std::vector<std::shared_ptr<Shape>> pieces;
    auto stage = scene({places[0], places[1], places[2], places[3]}, pieces);
    frametest::FrameCompare cmp;
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame) {
        for (auto& p : pieces) pulse(p->graphics(), 0.13 * frame);
        ASSERT_TRUE(cmp.check(*stage, "frame " + std::to_string(frame)));
        EXPECT_EQ(block(*stage, 30, 30), block(*stage, 90, 30));
        EXPECT_EQ(block(*stage, 30, 30), block(*stage, 150, 30));
    }
    EXPECT_EQ(cmp.mismatches, 0);

    // What each piece shows is what it shows drawn on its own, with nothing
    // kept from before.
    for (double x : places) {
        SCOPED_TRACE(x);
        DrawingRasters::local().clear();
        std::vector<std::shared_ptr<Shape>> one;
        auto alone = scene({x}, one);
        pulse(one[0]->graphics(), 0.13 * (frames - 1));
        alone->render();
        EXPECT_EQ(block(*alone, int(x), 30), block(*stage, int(x), 30));
    }
}
