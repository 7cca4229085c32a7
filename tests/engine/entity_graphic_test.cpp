/*
 * Checks how an entity draws, holds graphics and masks and exposes its members by name, and how a
 * list of graphics passes drawing and updates on to its children. Small recording graphics and
 * masks log the calls they receive, and the tests compare those logs with positions worked out by
 * hand. The logs grow through a whole test, so an index such as drawnAt[3] depends on how many
 * renders came before it. The rendering tests first set the shared FP::buffer, which an entity
 * draws into when it has no target of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/Record.h"
#include "engine/World.h"
#include "engine/graphics/Graphiclist.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;
using graphics::Graphiclist;

namespace {

// Records where its owner asked it to draw: the destination the base rule gives.
struct Spot : Graphic {
    std::vector<platform::Point> drawnAt;
    // Filled in step with drawnAt, so one index in both vectors describes one render call. The
    // pointers serve for comparison and keep no bitmap alive.
    std::vector<const platform::BitmapData*> targets;
    int updates = 0;
    void update() override { ++updates; }
    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override {
        targets.push_back(&target);
        drawnAt.emplace_back(point.x + x - camera.x * scrollX, point.y + y - camera.y * scrollY);
    }
};

struct CountingMask : Mask {
    int updates = 0;
    std::vector<Entity*> parents;
    // Logs the call and then forwards it, so attaching stays the base class's work while the log
    // shows how often it was asked for.
    void assignTo(Entity* p) override {
        parents.push_back(p);
        Mask::assignTo(p);
    }
    void update() override { ++updates; }
};

class EntityTest : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<platform::BitmapData> buffer = std::make_shared<platform::BitmapData>(8, 8);
    // Members are built before this body runs, so state exists by the time the shared buffer is
    // replaced. The fixture keeps its own pointer to compare with the target a graphic received.
    EntityTest() { FP::buffer = buffer; }
};

} // namespace

TEST_F(EntityTest, RenderPlacesTheGraphicAgainstItsWorldsCamera) {
    auto g = std::make_shared<Spot>();
    g->x = 10;
    auto e = std::make_shared<Entity>(100, 50, g);
    e->render();
    ASSERT_EQ(g->drawnAt.size(), 1u);
    EXPECT_EQ(g->drawnAt[0], platform::Point(110, 50)) << "no world: camera (0, 0), not FP.camera";
    EXPECT_EQ(g->targets[0], buffer.get());

    auto world = std::make_shared<World>();
    world->camera->setTo(30, 20);
    FP::camera->setTo(999, 999);
    world->add(e);
    world->updateLists();
    // A graphic that is not relative drops the entity's (100, 50) but keeps its own offset and the
    // camera: 10 − 30 = −20 across, 0 − 20 = −20 down.
    g->relative = false;
    e->render();
    EXPECT_EQ(g->drawnAt[1], platform::Point(10 - 30, 0 - 20));
    g->scrollX = g->scrollY = 0;
    e->render();
    EXPECT_EQ(g->drawnAt[2], platform::Point(10, 0)) << "scroll factor 0 stays fixed on screen";
    // Half the camera is (15, 10), and the entity's position counts again, which gives (95, 40).
    g->scrollX = g->scrollY = 0.5;
    g->relative = true;
    e->render();
    EXPECT_EQ(g->drawnAt[3], platform::Point(100 + 10 - 15, 50 - 10));

    auto own = std::make_shared<platform::BitmapData>(4, 4);
    // The fifth render, index 4, must land in the entity's own bitmap and not in the shared
    // buffer.
    e->renderTarget = own;
    e->render();
    EXPECT_EQ(g->targets[4], own.get());

    // The count stays at the five renders made so far, because a hidden graphic is not asked to
    // draw.
    g->visible = false;
    e->render();
    EXPECT_EQ(g->drawnAt.size(), 5u);
    std::make_shared<Entity>()->render(); // no graphic: nothing, no crash
}

TEST_F(EntityTest, GraphicAssignmentAndLists) {
    int assigned = 0;
    auto g = std::make_shared<Spot>();
    // The callback counts assignments: the constructor's is the first, and setting the same
    // pointer again must not fire it.
    g->set_assign([&] { ++assigned; });
    auto e = std::make_shared<Entity>(0, 0, g);
    EXPECT_EQ(assigned, 1);
    e->set_graphic(g);
    EXPECT_EQ(assigned, 1) << "the same graphic again does nothing";

    auto plain = std::make_shared<Entity>();
    auto h = std::make_shared<Spot>();
    // Even the first graphic added to an empty entity is put in a list, unlike one passed to the
    // constructor, which is held directly.
    plain->addGraphic(h);
    auto list = std::dynamic_pointer_cast<Graphiclist>(plain->get_graphic());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get_count(), 1);

    // The entity already holds g, so a new list takes its place with g first and h after it,
    // keeping the drawing order.
    e->addGraphic(h);
    auto wrapped = std::dynamic_pointer_cast<Graphiclist>(e->get_graphic());
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->get_children(), (Graphiclist::List{g, h}));
    auto third = std::make_shared<Spot>();
    e->addGraphic(third);
    EXPECT_EQ(e->get_graphic(), wrapped) << "an existing list gains a child";
    EXPECT_EQ(wrapped->get_count(), 3);
}

TEST_F(EntityTest, MasksAttachAndDetach) {
    auto m = std::make_shared<CountingMask>();
    auto e = std::make_shared<Entity>(0, 0, nullptr, m);
    EXPECT_EQ(m->parent, e.get());
    // Attaching a mask updates it once, and the later detach must leave this count alone.
    EXPECT_EQ(m->updates, 1);
    EXPECT_EQ(e->HITBOX->parent, e.get());
    e->set_mask(m);
    EXPECT_EQ(m->parents.size(), 1u) << "the mask already set is not detached and reattached";
    e->set_mask(nullptr);
    EXPECT_EQ(m->parent, nullptr);
    EXPECT_EQ(m->updates, 1) << "detaching calls nothing";
}

// Edges are measured from the origin: left is 100 − 8 = 92, right is 92 + 16 = 108, top is 50 − 4
// = 46. The vertical centre is 46 + 5 = 51, not y, because originY is not half the height.
TEST_F(EntityTest, HitBoxEdges) {
    Entity e(100, 50);
    e.width = 16;
    e.height = 10;
    e.originX = 8;
    e.originY = 4;
    EXPECT_EQ(e.get_left(), 92);
    EXPECT_EQ(e.get_right(), 108);
    EXPECT_EQ(e.get_top(), 46);
    EXPECT_EQ(e.get_bottom(), 56);
    EXPECT_EQ(e.get_centerX(), 100);
    EXPECT_EQ(e.get_centerY(), 51);
    EXPECT_EQ(e.get_halfWidth(), 8);
}

TEST_F(EntityTest, MembersByName) {
    auto e = std::make_shared<Entity>(3, 4);
    EXPECT_EQ(e->getProperty("x").toDouble(), 3);
    EXPECT_TRUE(e->setProperty("x", 7));
    EXPECT_EQ(e->x, 7);
    EXPECT_TRUE(e->setProperty("layer", 5)) << "writes go through the setter";
    // The setter stores 5 as 17, so _layer must not be read as the layer that was passed in.
    EXPECT_EQ(e->_layer, 17);
    EXPECT_THROW(e->setProperty("layer", -20), platform::Error);
    EXPECT_TRUE(e->getProperty("type").isNull());
    e->setProperty("type", "solid");
    EXPECT_EQ(*e->get_type(), "solid");
    EXPECT_TRUE(e->getProperty("nothing").isNull());
    // An unknown name or a computed property makes the write return false, while a value of the
    // wrong type for a known member throws.
    EXPECT_FALSE(e->setProperty("nothing", 1));
    EXPECT_FALSE(e->setProperty("left", 1)) << "computed properties are read-only";
    EXPECT_EQ(e->getProperty("left").toDouble(), 7);
    EXPECT_THROW(e->setProperty("x", "text"), platform::Error);
    auto names = e->propertyNames();
    EXPECT_EQ(names.front(), "PERSIST") << "the base class's members come first";
}

TEST(Graphiclist, ActivityFollowsItsChildren) {
    auto inactive = std::make_shared<Spot>();
    auto animated = std::make_shared<Spot>();
    animated->active = true;
    Graphiclist list;
    EXPECT_FALSE(list.active);
    EXPECT_TRUE(list.visible);
    list.add(inactive);
    EXPECT_FALSE(list.active);
    list.add(animated);
    // An inactive child added last must not switch the list off again, since one active child is
    // enough.
    list.add(std::make_shared<Spot>());
    EXPECT_TRUE(list.active);
    animated->active = false;
    EXPECT_TRUE(list.active) << "not re-derived until a removal";
    list.removeAt(-1);
    EXPECT_FALSE(list.active) << "a negative index removes nothing but re-derives";
    EXPECT_EQ(list.get_count(), 3);
}

TEST(Graphiclist, RemovalRules) {
    auto a = std::make_shared<Spot>(), b = std::make_shared<Spot>(), c = std::make_shared<Spot>();
    Graphiclist list({a, b, c});
    // The index is taken modulo the count, 4 mod 3 = 1, so b is the one removed.
    list.removeAt(4); // wraps to index 1
    EXPECT_EQ(list.get_children(), (Graphiclist::List{a, c}));
    // The list is now a, c, a, which puts a duplicate on both sides of the child that must
    // survive.
    list.add(a);
    EXPECT_EQ(list.remove(a), a);
    EXPECT_EQ(list.get_children(), (Graphiclist::List{c})) << "every occurrence goes";
    EXPECT_EQ(list.get_count(), 1);
    list.remove(b);
    EXPECT_EQ(list.get_count(), 1);
    list.removeAll();
    EXPECT_EQ(list.get_count(), 0);
    // With no children there is no count to wrap the index by, so the call has to return before
    // that step.
    list.removeAt(2); // empty: nothing at all
    EXPECT_EQ(list.get_count(), 0);
}

TEST(Graphiclist, OffsetsPointAndScalesCamera) {
    enginetest::EngineState state;
    auto buffer = std::make_shared<platform::BitmapData>(4, 4);
    FP::buffer = buffer;
    auto list = std::make_shared<Graphiclist>();
    list->x = 10;
    list->y = 20;
    list->scrollX = list->scrollY = 0.5;
    auto rel = std::make_shared<Spot>(), abs = std::make_shared<Spot>(), hidden = std::make_shared<Spot>();
    rel->x = abs->x = 1;
    rel->y = abs->y = 2;
    abs->relative = false;
    hidden->visible = false;
    hidden->active = true;
    list->add(rel);
    list->add(abs);
    list->add(hidden);
    auto world = std::make_shared<World>();
    world->camera->setTo(40, 60);
    auto e = world->add(std::make_shared<Entity>(100, 100, list));
    world->updateLists();
    e->render();
    ASSERT_EQ(rel->drawnAt.size(), 1u);
    // The list moves the point to (110, 120) and halves the camera to (20, 30). The child then
    // adds its own (1, 2): 110 + 1 − 20 = 91 and 120 + 2 − 30 = 92.
    EXPECT_EQ(rel->drawnAt[0], platform::Point(91, 92));
    // Without relative the child loses the list's offset as well as the entity's position: 1 − 20
    // = −19 and 2 − 30 = −28.
    EXPECT_EQ(abs->drawnAt[0], platform::Point(-19, -28));
    EXPECT_TRUE(hidden->drawnAt.empty());
    // Updates depend on active and not on visible, so the hidden child is reached and the inactive
    // one is skipped.
    list->update();
    EXPECT_EQ(hidden->updates, 1) << "invisible children are still updated";
    EXPECT_EQ(rel->updates, 0);
}

TEST(Graphiclist, ChildrenAppendedDuringAPassAreVisited) {
    Graphiclist list;
    auto late = std::make_shared<Spot>();
    late->active = true;
    struct Appender : Spot {
        Graphiclist* list;
        std::shared_ptr<Graphic> late;
        void update() override {
            Spot::update();
            // Emptying the pointer as it is handed over means a further update adds nothing.
            if (late) list->add(std::exchange(late, nullptr));
        }
    };
    auto first = std::make_shared<Appender>();
    first->active = true;
    first->list = &list;
    first->late = late;
    list.add(first);
    list.update();
    // One pass must reach the child added during it, so the loop has to follow the growing list
    // and not a length taken at the start.
    EXPECT_EQ(late->updates, 1);
}
