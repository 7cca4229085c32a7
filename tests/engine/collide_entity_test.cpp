/*
 * Checks how an entity finds others of a given type, moves until something solid stops it, and
 * takes its hit box from numbers, rectangles, images, records or masks. Type searches go through
 * the world's lists, so the fixture adds entities and updates those lists at once. Most positions
 * are picked so that boxes either just touch or overlap by a pixel, which is where a changed
 * comparison or rounding shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/Record.h"
#include "engine/World.h"
#include "engine/graphics/Image.h"
#include "engine/masks/Hitbox.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;

namespace {

class EntityCollision : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<World> world = std::make_shared<World>();

    // Without a type the entity can search for others but is not found by a type search, which
    // suits the moving side of a test.
    std::shared_ptr<Entity> box(double x, double y, int32_t w, int32_t h, const char* type = nullptr) {
        auto e = std::make_shared<Entity>(x, y);
        e->setHitbox(w, h);
        if (type) e->set_type(std::string(type));
        world->add(e);
        world->updateLists();
        return e;
    }
};

} // namespace

TEST_F(EntityCollision, EntityOverlapIsStrictButRectanglesCountTouchingEdges) {
    // The boxes span 0..10 and 10..20. Asking from x = 1 shifts the first to 1..11, a one pixel
    // overlap.
    auto a = box(0, 0, 10, 10);
    auto wall = box(10, 0, 10, 10, "solid");
    EXPECT_EQ(a->collide("solid", 0, 0), nullptr) << "edges only touch";
    EXPECT_EQ(a->collide("solid", 1, 0), wall.get());
    EXPECT_TRUE(a->collideRect(0, 0, 10, 0, 10, 10)) << "the same rectangle touches";
    EXPECT_FALSE(a->collideRect(0, 0, 10.5, 0, 10, 10));
    EXPECT_EQ(a->x, 0) << "a test puts the entity back";
}

TEST_F(EntityCollision, CollideSkipsItselfAndNonCollidableEntities) {
    auto a = box(0, 0, 10, 10, "solid");
    // The entity is in the very list it searches, so the search has to leave it out explicitly.
    EXPECT_EQ(a->collide("solid", 0, 0), nullptr) << "its own type, yet never itself";
    auto b = box(5, 5, 10, 10, "solid");
    b->collidable = false;
    EXPECT_EQ(a->collide("solid", 0, 0), nullptr);
    a->collidable = false; // the mover's own flag plays no part
    b->collidable = true;
    EXPECT_EQ(a->collide("solid", 0, 0), b.get());
    EXPECT_EQ(a->collide("nothing", 0, 0), nullptr);
}

TEST_F(EntityCollision, CollideTypesLetsTheFirstTypeWithAHitDecide) {
    // All three boxes overlap at (0, 0), so only the order of the type names can decide the
    // answer.
    auto mover = box(0, 0, 10, 10);
    auto late = box(2, 0, 10, 10, "late");   // nearer in the world's order
    auto early = box(4, 0, 10, 10, "early");
    EXPECT_EQ(mover->collideTypes({"early", "late"}, 0, 0), early.get());
    EXPECT_EQ(mover->collideTypes({"none", "late"}, 0, 0), late.get());
    EXPECT_EQ(mover->collideTypes(nullptr, 0, 0), nullptr);

    std::vector<std::shared_ptr<Entity>> hits = {nullptr};
    // Hits are grouped in the order of the names passed, here late before early.
    mover->collideTypesInto({"late", "early"}, 0, 0, hits);
    ASSERT_EQ(hits.size(), 3u) << "appended after what was there";
    EXPECT_EQ(hits[1], late);
    EXPECT_EQ(hits[2], early);
}

TEST_F(EntityCollision, CollidePointIncludesTheLeftAndTopEdgeOnly) {
    auto e = box(10, 20, 5, 5);
    // The box covers 10 up to but not including 15, and 20 up to but not including 25.
    struct Case {
        double px, py;
        bool hit;
    } cases[] = {{10, 20, true}, {14.9, 24.9, true}, {15, 20, false}, {10, 25, false}, {9.9, 22, false}};
    for (const Case& c : cases) EXPECT_EQ(e->collidePoint(e->x, e->y, c.px, c.py), c.hit) << c.px << "," << c.py;
}

TEST_F(EntityCollision, MoveByCarriesTheSubPixelRemainder) {
    auto e = box(0, 0, 1, 1);
    // 0.3 rounds to 0; 0.6 to 1 with −0.4 carried; −0.1 to 0.
    const double expected[] = {0, 1, 1};
    for (double want : expected) {
        e->moveBy(0.3, 0);
        EXPECT_EQ(e->x, want);
    }
    auto f = box(0, 0, 1, 1);
    f->moveBy(0, 0.5);
    EXPECT_EQ(f->y, 1) << "0.5 rounds up";
    // Halves round upward, so −0.5 becomes 0 and stays as the remainder. Rounding it to −1 would
    // make a move by nothing pull the entity back.
    f->moveBy(0, 0);
    EXPECT_EQ(f->y, 1) << "the −0.5 carried rounds to 0";
    EXPECT_DOUBLE_EQ(f->_moveY, -0.5);
}

TEST_F(EntityCollision, MovementStopsFlushAgainstTheFirstSolid) {
    auto mover = box(0, 0, 10, 10);
    // The wall spans x 13..23 and y −20..20. At x = 3 the mover's right edge is 13, and the
    // downward steps then only slide along the wall.
    box(13, -20, 10, 40, "solid");
    mover->moveBy(5, 4, "solid");
    EXPECT_EQ(mover->x, 3) << "3 of 5 pixels: the edges touch";
    EXPECT_EQ(mover->y, 4) << "the vertical part still runs";
    EXPECT_EQ(mover->collide("solid", mover->x, mover->y), nullptr);
}

TEST_F(EntityCollision, WithoutSweepAFreeDestinationJumpsAThinWall) {
    // The wall covers 6..8. A jump to x = 10 lands on 10..15, which is free, while a sweep tests
    // each pixel and stops at x = 1 with the right edge on 6.
    struct Case {
        bool sweep;
        double endX;
    } cases[] = {{false, 10}, {true, 1}};
    for (const Case& c : cases) {
        auto mover = box(0, 0, 5, 5);
        auto wall = box(6, 0, 2, 5, "solid");
        mover->moveBy(10, 0, "solid", c.sweep);
        EXPECT_EQ(mover->x, c.endX) << "sweep " << c.sweep;
        // Clears the stage for the next row, which places its own mover and wall in the same
        // spots.
        world->remove(mover);
        world->remove(wall);
        world->updateLists();
    }
}

TEST_F(EntityCollision, MoveTowardsReachesOrBacksAway) {
    auto e = box(0, 0, 1, 1);
    // The target is 50 away, so an amount of 100 stops on it instead of passing it.
    e->moveTowards(30, 40, 100);
    EXPECT_EQ(e->x, 30);
    EXPECT_EQ(e->y, 40);
    e->moveTowards(30, 0, -10); // 40 away: moves 10 the other way
    EXPECT_EQ(e->x, 30);
    EXPECT_EQ(e->y, 50);
}

TEST_F(EntityCollision, HitBoxHelpers) {
    auto e = std::make_shared<Entity>(50, 0);
    e->setHitbox(150, 10);
    // A box 150 wide cannot fit in 0..100. Ending with the right edge at 100 leaves the left edge
    // at −50.
    e->clampHorizontal(0, 100);
    EXPECT_EQ(e->get_right(), 100) << "the right bound wins when the box is too wide";

    e->setHitbox(5, 4);
    e->centerOrigin();
    EXPECT_EQ(e->originX, 3);
    EXPECT_EQ(e->originY, 2);

    // The origin is the negated corner of the rectangle: −4 gives 4, and 6 gives −6.
    e->setHitboxTo(platform::Rectangle(-4, 6, 10, 20));
    EXPECT_EQ(e->originX, 4);
    EXPECT_EQ(e->originY, -6);
    EXPECT_EQ(e->width, 10);
    EXPECT_EQ(e->height, 20);

    auto image = std::make_shared<graphics::Image>(std::make_shared<platform::BitmapData>(7, 3));
    image->x = -2.5;
    e->setHitboxTo(*image);
    EXPECT_EQ(e->width, 7);
    EXPECT_EQ(e->originX, 3) << "−x rounded: 2.5 gives 3";

    Record record{{"width", 12.9}, {"originY", true}};
    e->setHitboxTo(record);
    EXPECT_EQ(e->width, 12) << "doubles truncate";
    EXPECT_EQ(e->height, 3) << "missing members stay";
    EXPECT_EQ(e->originY, 1) << "Booleans count as 0 or 1";
}

TEST_F(EntityCollision, MaskIsConsultedOnlyAfterTheBoxesOverlap) {
    auto mover = box(0, 0, 10, 10);
    auto target = box(20, 0, 10, 10, "t");
    // A hit box mask smaller than the entity box it writes.
    target->set_mask(std::make_shared<masks::Hitbox>(4, 4, 6, 0));
    EXPECT_EQ(target->originX, -6);
    EXPECT_EQ(mover->collide("t", 15, 0), nullptr) << "the box moved with the mask: no overlap";
    EXPECT_EQ(mover->collide("t", 17, 0), target.get());
    EXPECT_TRUE(target->collidePoint(target->x, target->y, 27, 1));
    EXPECT_FALSE(target->collidePoint(target->x, target->y, 25.9, 1));
}

TEST_F(EntityCollision, DistancesUseCentresOrBoxes) {
    auto a = box(0, 0, 10, 10);
    auto b = box(30, 40, 10, 10);
    EXPECT_DOUBLE_EQ(a->distanceFrom(*b), 50);
    // Between the boxes the gaps are 30 − 10 = 20 across and 40 − 10 = 30 down.
    EXPECT_DOUBLE_EQ(a->distanceFrom(*b, true), std::sqrt(20.0 * 20 + 30.0 * 30));
    EXPECT_DOUBLE_EQ(a->distanceToPoint(5, 5, true), 0);
    // The gaps are 3 and 4, hence 5.
    EXPECT_DOUBLE_EQ(a->distanceToRect(13, 14, 2, 2), 5);
}
