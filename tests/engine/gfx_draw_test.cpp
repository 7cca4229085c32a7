/*
 * Checks immediate drawing pixel by pixel on a small transparent bitmap. The fixture makes Draw's
 * shared target point at its own 20 × 20 bitmap, a test draws into it, and drawn() turns the
 * result into a set of coordinates, so a missing pixel and a stray one both fail the comparison.
 * Clearing between steps matters, since leftovers would count as drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Draw.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;
using utils::Draw;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not transparent.
Pixels drawn(const platform::BitmapData& b) {
    Pixels out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.getPixel32(x, y) != 0) out.insert({x, y});
    return out;
}

class Drawing : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<platform::BitmapData> target = std::make_shared<platform::BitmapData>(20, 20, true, 0);
    Drawing() { Draw::setTarget(target); }
    // Draw keeps its target between calls, so it is reset here to stop a later test drawing into
    // this bitmap.
    ~Drawing() override { Draw::setTarget(nullptr); }
    void clear() { target->fillRect(target->rect(), 0); }
};

} // namespace

TEST_F(Drawing, OnePixelLines) {
    // Both ends are drawn, and a coordinate that falls halfway rounds up: from (0, 0) to (4, 2), y
    // is 0.5 at x = 1 and gives 1, and 1.5 at x = 3 gives 2.
    struct Case {
        int x1, y1, x2, y2;
        Pixels pixels;
    } cases[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {5, 5, 2, 2, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {2, 0, 2, 2, {{2, 0}, {2, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        clear();
        Draw::line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(*target), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    clear();
    // A colour with an empty top byte still comes out opaque; below, alpha 0.5 takes the place of
    // the 0xFF given in the colour.
    Draw::line(0, 0, 0, 0, 0x123456);
    EXPECT_EQ(target->getPixel32(0, 0), 0xFF123456u);
    Draw::line(1, 0, 1, 0, 0xFF123456, 0.5);
    EXPECT_EQ(target->getPixel32(1, 0), 0x80123456u) << "floor(127.5 + 0.5)";
}

TEST_F(Drawing, MidpointCircles) {
    Draw::circle(10, 10, 3);
    EXPECT_EQ(drawn(*target), (Pixels{{10, 13}, {10, 7},  {13, 10}, {7, 10},  {11, 13}, {9, 13},  {11, 7},
                                      {9, 7},   {13, 11}, {7, 11},  {13, 9},  {7, 9},   {12, 12}, {8, 12},
                                      {12, 8},  {8, 8}}));
    EXPECT_EQ(target->getPixel32(10, 13), 0xFFFFFFFFu);
    clear();
    Draw::circle(5, 5, 0);
    EXPECT_EQ(drawn(*target), (Pixels{{5, 5}}));
    clear();
    // A negative radius leaves just the four axis points, at distance 2.
    Draw::circle(5, 5, -2, 0x00FF00);
    EXPECT_EQ(drawn(*target), (Pixels{{5, 3}, {5, 7}, {3, 5}, {7, 5}}));
}

TEST_F(Drawing, RectanglesAndCamera) {
    target->fillRect(target->rect(), 0xFF0000FF);
    Draw::rect(0, 0, 2, 2, 0xFF0000);
    EXPECT_EQ(target->getPixel32(1, 1), 0xFFFF0000u);
    // Without overwrite the red is mixed with the opaque blue, about half of each; the bounds
    // leave room for rounding.
    Draw::rect(4, 0, 2, 2, 0xFF0000, 0.5);
    uint32_t blended = target->getPixel32(5, 1);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_GT((blended >> 16) & 0xFF, 0x60u);
    EXPECT_GT(blended & 0xFF, 0x60u) << "laid over the blue";
    Draw::rect(8, 0, 2, 2, 0xFF0000, 0.5, true);
    EXPECT_EQ(target->getPixel32(9, 1), 0x80FF0000u) << "overwrite replaces, alpha included";

    auto camera = std::make_shared<platform::Point>(10, 5);
    Draw::setTarget(target, camera);
    clear();
    // The camera is subtracted: 12 − 10 = 2 and 6 − 5 = 1.
    Draw::line(12, 6, 12, 6);
    EXPECT_EQ(drawn(*target), (Pixels{{2, 1}}));
    camera->setTo(0, 0); // the point itself is held
    Draw::line(12, 6, 12, 6);
    EXPECT_EQ(target->getPixel32(12, 6), 0xFFFFFFFFu);
}

TEST_F(Drawing, HitBoxOutlines) {
    auto e = std::make_shared<Entity>(5.4, 3);
    // The left edge is 5.4 − 1 = 4.4, drawn from 4, so the outline spans x 4 to 7 and y 3 to 5,
    // with (5, 4) and (6, 4) left empty.
    e->setHitbox(4, 3, 1, 0);
    Draw::hitbox(*e, true, 0x00FF00, 0.1);
    EXPECT_EQ(drawn(*target), (Pixels{{4, 3}, {5, 3}, {6, 3}, {7, 3}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {4, 4}, {7, 4}}));
    EXPECT_EQ(target->getPixel32(4, 4), 0xFF00FF00u) << "alpha is ignored";
    clear();
    // Leaving out the origin sets it back to 0; a kept origin of 1 would put this box at x = 1.
    e->setHitbox(1, 3);
    e->x = 2;
    Draw::hitbox(*e);
    EXPECT_EQ(drawn(*target), (Pixels{{2, 3}, {2, 4}, {2, 5}}));
    clear();
    Draw::hitbox(*e, false);
    EXPECT_EQ(drawn(*target).size(), 3u);
}

TEST_F(Drawing, GraphicsAndEntities) {
    auto dot = graphics::Image::createRect(1, 1, 0xFF0000);
    auto e = std::make_shared<Entity>(6, 7, dot);
    Draw::entity(*e, 1, 2);
    EXPECT_EQ(drawn(*target), (Pixels{{1, 2}})) << "without the entity's position";
    clear();
    Draw::entity(*e, 1, 2, true);
    EXPECT_EQ(drawn(*target), (Pixels{{7, 9}}));
    clear();
    dot->relative = false;
    Draw::graphic(*dot, 4, 4);
    EXPECT_EQ(drawn(*target), (Pixels{{0, 0}})) << "a non-relative graphic ignores x and y";

    clear();
    // The 12 × 4 ellipse is centred on (10, 10), so after the turn it reaches about 6 pixels up
    // and down but 2 sideways.
    Draw::ellipse(10, 10, 12, 4, 0xFFFFFF, 1, true, 1, 90);
    EXPECT_NE(target->getPixel32(10, 15), 0u) << "upright after a quarter turn";
    EXPECT_EQ(target->getPixel32(15, 10), 0u);
    clear();
    Draw::text("Hi", 2, 2);
    EXPECT_FALSE(drawn(*target).empty());
}
