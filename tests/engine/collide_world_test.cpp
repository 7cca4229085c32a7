/*
 * Checks the questions a world answers about its entities: hits at points, in rectangles and along
 * lines, counts, nearest neighbours and drawing order. Entities are queued when added and take
 * part only after the lists are updated, which the fixture does for each one. Newer entities come
 * before older ones in the lists, so the order of adding decides ties. For lines, a mask that
 * reports no hit records the positions tried.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/Mask.h"
#include "engine/World.h"

using namespace net::reruveruz;

namespace {

// Answers no to every test but remembers where each probe stood.
struct RecordingMask : Mask {
    // Borrowed, so the vector must outlive every query that reaches this mask.
    std::vector<platform::Point>* probes;
    explicit RecordingMask(std::vector<platform::Point>* p) : probes(p) {}
    // The other mask belongs to the entity being moved along the line, so its parent's position is
    // the point under test. Answering false keeps the walk going to its end.
    bool collideMask(Mask& other) override {
        probes->emplace_back(other.parent->x, other.parent->y);
        return false;
    }
};

struct Atom : Entity {};
// A second level of inheritance separates queries for the exact class from those that accept
// subclasses.
struct Hydrogen : Atom {};

class WorldQueries : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<World> world = std::make_shared<World>();

    // Position goes in through the fields because the derived test types declare no constructor
    // taking it. Type and layer are set before the entity joins the world, so the list update
    // files it under both.
    template <class T = Entity>
    std::shared_ptr<T> add(double x, double y, int32_t w, int32_t h, const char* type = "t", int32_t layer = 0) {
        auto e = std::make_shared<T>();
        e->x = x;
        e->y = y;
        e->setHitbox(w, h);
        if (type) e->set_type(std::string(type));
        e->set_layer(layer);
        world->add(e);
        world->updateLists();
        return e;
    }
};

} // namespace

TEST_F(WorldQueries, PointQueriesPreferTheNewestCollidableEntity) {
    // The boxes span 0..10 and 5..15, so (6, 6) lies in both.
    auto older = add(0, 0, 10, 10);
    auto newer = add(5, 5, 10, 10);
    EXPECT_EQ(world->collidePoint("t", 6, 6), newer.get());
    newer->collidable = false;
    EXPECT_EQ(world->collidePoint("t", 6, 6), older.get());
    World::EntityList into;
    world->collidePointInto("t", 6, 6, into);
    EXPECT_EQ(into, (World::EntityList{newer, older})) << "collidable is not consulted";
    // The newer entity is still marked non-collidable here, and the rectangle query returns it all
    // the same.
    EXPECT_EQ(world->collideRect("t", 15, 15, 5, 5), newer.get()) << "touching corner counts";
    EXPECT_EQ(world->collidePoint("none", 6, 6), nullptr);

    auto pending = std::make_shared<Entity>(6, 6);
    pending->setHitbox(1, 1);
    pending->set_type(std::string("t"));
    world->add(pending);
    // With both listed entities switched off, only the queued one could still answer.
    older->collidable = false;
    EXPECT_EQ(world->collidePoint("t", 6, 6), nullptr) << "an entity still queued is not seen";
}

TEST_F(WorldQueries, CountsAndLayers) {
    auto a = add<Atom>(0, 0, 1, 1, "t", 0);
    auto h = add<Hydrogen>(0, 0, 1, 1, "u", 5);
    auto h2 = add<Hydrogen>(0, 0, 1, 1, "u", 0);
    EXPECT_EQ(world->get_count(), 3);
    EXPECT_EQ(world->typeCount("u"), 2);
    EXPECT_EQ(world->typeCount("x"), 0);
    EXPECT_EQ(world->classCount<Atom>(), 1) << "exact class only";
    EXPECT_EQ(world->classCount<Hydrogen>(), 2);
    // Layer 0 is found at index 12 and layer 5 at 17. Indices with no entities or outside the
    // range count as 0.
    struct Case {
        int32_t index, count;
    } cases[] = {{12, 2}, {17, 1}, {0, 0}, {-1, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(world->layerCount(c.index), c.count) << c.index;
    EXPECT_EQ(world->get_layerNearest(), 12);
    EXPECT_EQ(world->get_layerFarthest(), 17);
    EXPECT_EQ(world->get_nearest(), h2.get()) << "drawn last of all";
    EXPECT_EQ(world->get_farthest(), h.get());
    EXPECT_EQ(world->get_first(), h2.get());
    EXPECT_EQ(world->classFirst<Atom>(), h2.get()) << "subclasses count";
    std::vector<std::shared_ptr<Atom>> atoms;
    world->getClass(atoms);
    EXPECT_EQ(atoms.size(), 3u);

    // Results are appended, so the two entries already there survive.
    World::EntityList all = {nullptr, nullptr};
    world->getAll(all);
    EXPECT_EQ(all, (World::EntityList{nullptr, nullptr, h2, h, a}));
    world->remove(h);
    world->updateLists();
    EXPECT_EQ(world->get_uniqueTypes(), 2) << "a type stays counted after its entities leave";
}

TEST_F(WorldQueries, NearestKeepsTheEarlierOfEqualCandidates) {
    auto first = add(10, 0, 2, 2);
    auto second = add(-10, 0, 2, 2); // same distance from the origin; newer
    EXPECT_EQ(world->nearestToPoint("t", 0, 0), second.get());
    // The closer candidate is 3990 away, past the search limit.
    EXPECT_EQ(world->nearestToPoint("t", 4000, 0), nullptr) << "beyond about 3162 pixels";
    EXPECT_EQ(world->nearestToEntity("t", *second), first.get()) << "never the entity itself";
    EXPECT_EQ(world->nearestToEntity("t", *second, true), first.get());
    // The last argument is an entity to leave out, which breaks the tie in favour of the older
    // one.
    EXPECT_EQ(world->nearestToRect("t", 0, 0, 1, 1, second.get()), first.get());
    // These return squared distances. The point is 13 − 12 = 1 past the right edge; the rectangles
    // are 3 and 4 apart.
    EXPECT_DOUBLE_EQ(World::squarePointRect(13, 0, 10, 0, 2, 2), 1);
    EXPECT_DOUBLE_EQ(World::squareRects(0, 0, 2, 2, 5, 6, 1, 1), 9 + 16);
}

TEST_F(WorldQueries, CollideLineTestsAtTheGivenPrecision) {
    std::vector<platform::Point> probes;
    // Large enough to contain the whole line, so the box test passes at each position and the mask
    // is asked every time.
    auto field = add(-100, -100, 300, 300);
    field->set_mask(std::make_shared<RecordingMask>(&probes));
    auto xs = [&] {
        std::vector<double> v;
        for (const auto& p : probes) v.push_back(p.x);
        // Emptied after copying, so each check sees the probes of one call.
        probes.clear();
        return v;
    };
    EXPECT_EQ(world->collideLine("t", 0, 0, 10, 0), nullptr);
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "the end point is not tested";
    // The last step is cut from 4 to 2 to land on the end point, which is tested at this
    // precision.
    world->collideLine("t", 0, 0, 10, 0, 4);
    EXPECT_EQ(xs(), (std::vector<double>{0, 4, 8, 10}));
    platform::Point p(99, 99);
    // A line without length is tested once, and the old value of p is overwritten.
    world->collideLine("t", 0, 0, 0, 0, 1, &p);
    EXPECT_EQ(xs(), (std::vector<double>{0}));
    EXPECT_EQ(p, platform::Point(0, 0));
}

TEST_F(WorldQueries, CollideLineReportsTheLastFreePoint) {
    auto wall = add(5, -5, 4, 10);
    platform::Point p;
    EXPECT_EQ(world->collideLine("t", 0, 0, 10, 0, 1, &p), wall.get());
    EXPECT_EQ(p, platform::Point(4, 0));
    // Steps of 4 try 0, 4 and 8, where the wall is hit. Walking on from 4 by single pixels meets
    // it at 5, so the result is as exact as before.
    EXPECT_EQ(world->collideLine("t", 0, 0, 10, 0, 4, &p), wall.get()) << "a unit walk from the last free point";
    EXPECT_EQ(p, platform::Point(4, 0));
    // There is no free point to report, so p is the start less one step, 6 − 1 = 5, which can
    // itself lie in the wall.
    EXPECT_EQ(world->collideLine("t", 6, 0, 20, 0, 1, &p), wall.get());
    EXPECT_EQ(p, platform::Point(5, 0)) << "a start inside: one step before it";
    EXPECT_EQ(world->collideLine("t", 0, 20, 10, 20, 1, &p), nullptr);
    EXPECT_EQ(p, platform::Point(10, 20));
}

TEST_F(WorldQueries, DepthOrderWithinALayer) {
    auto a = add(0, 0, 1, 1);
    EXPECT_FALSE(world->bringToFront(*a)) << "the only entity is already at the front";
    auto b = add(0, 0, 1, 1);
    auto c = add(0, 0, 1, 1); // front to back: c, b, a
    auto order = [&] {
        World::EntityList v;
        world->getLayer(12, v); // back to front
        return v;
    };
    EXPECT_EQ(order(), (World::EntityList{a, b, c}));
    EXPECT_TRUE(world->bringForward(*b));
    EXPECT_EQ(order(), (World::EntityList{a, c, b}));
    EXPECT_TRUE(world->sendBackward(*b));
    EXPECT_EQ(order(), (World::EntityList{a, b, c}));
    EXPECT_TRUE(world->bringToFront(*a));
    EXPECT_EQ(order(), (World::EntityList{b, c, a}));
    EXPECT_TRUE(world->sendToBack(*c));
    EXPECT_EQ(order(), (World::EntityList{c, b, a}));
    EXPECT_EQ(world->layerFirst(12), a.get());
    EXPECT_EQ(world->layerLast(12), c.get());
    // An entity outside the world has no neighbours, so it counts as both front and back, but it
    // cannot be moved.
    auto stranger = std::make_shared<Entity>();
    EXPECT_FALSE(world->sendToBack(*stranger));
    EXPECT_TRUE(world->isAtFront(*stranger));
    EXPECT_TRUE(world->isAtBack(*stranger));
}
