#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/World.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;

namespace {

std::vector<std::string> g_log;

// An entity that logs its hooks and renders under its name.
struct Probe : Entity {
    std::string id;
    std::function<void(Probe&)> onAdded, onUpdate;
    explicit Probe(std::string n = "") : id(std::move(n)) {}
    void update() override {
        g_log.push_back("update " + id);
        if (onUpdate) onUpdate(*this);
    }
    void added() override {
        g_log.push_back("added " + id);
        if (onAdded) onAdded(*this);
    }
    void render() override { g_log.push_back("render " + id); }
};

struct Other : Entity {};

struct CountingGraphic : Graphic {
    int updates = 0;
    void update() override { ++updates; }
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest() { g_log.clear(); }
    enginetest::EngineState state;
    std::shared_ptr<World> world = std::make_shared<World>();

    std::shared_ptr<Probe> probe(const std::string& id, int layer = 0) {
        auto p = std::make_shared<Probe>(id);
        p->set_layer(layer);
        return p;
    }
    std::vector<std::string> updateOrder() {
        g_log.clear();
        world->update();
        return g_log;
    }
    std::vector<std::string> renderOrder() {
        g_log.clear();
        world->render();
        return g_log;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(WorldTest, NewestUpdatesFirstAndDrawsOnTop) {
    auto a = world->add(probe("A"));
    auto b = world->add(probe("B"));
    auto c = world->add(probe("C"));
    EXPECT_EQ(world->_count, 0) << "nothing changes before updateLists";
    world->updateLists();
    EXPECT_EQ(world->_count, 3);
    EXPECT_EQ(a->get_world(), world.get());
    EXPECT_EQ(updateOrder(), (Log{"update C", "update B", "update A"}));
    EXPECT_EQ(renderOrder(), (Log{"render A", "render B", "render C"}));
}

TEST_F(WorldTest, LayersDrawFarthestFirst) {
    world->add(probe("near", -12));
    world->add(probe("mid", 0));
    world->add(probe("far", 6));
    world->updateLists();
    EXPECT_EQ(world->_layerList, (std::vector<int32_t>{0, 12, 18}));
    EXPECT_EQ(renderOrder(), (Log{"render far", "render mid", "render near"}));

    auto e = std::make_shared<Entity>();
    EXPECT_THROW(e->set_layer(-13), platform::Error) << "layers below -12 cannot be drawn";
    EXPECT_EQ(e->get_layer(), 0);
    EXPECT_EQ(e->_layer, 12);
}

TEST_F(WorldTest, ChangingLayerRelinksAtTheFront) {
    auto a = world->add(probe("A"));
    auto b = world->add(probe("B", 3));
    auto c = world->add(probe("C", 3));
    world->updateLists();
    EXPECT_EQ(renderOrder(), (Log{"render B", "render C", "render A"}));

    a->set_layer(3); // moves to the top of layer 3 at once; layer 0 empties
    EXPECT_EQ(world->_layerList, (std::vector<int32_t>{15}));
    EXPECT_EQ(renderOrder(), (Log{"render B", "render C", "render A"}));

    b->set_layer(3); // same layer: no relink, order kept
    EXPECT_EQ(renderOrder(), (Log{"render B", "render C", "render A"}));

    b->set_layer(-5); // new nearer layer: appended unsorted until updateLists
    EXPECT_EQ(world->_layerList, (std::vector<int32_t>{15, 7}));
    EXPECT_TRUE(world->_layerSort);
    world->updateLists();
    EXPECT_EQ(world->_layerList, (std::vector<int32_t>{7, 15}));
    EXPECT_EQ(world->_layerCount[15], 2);
    EXPECT_EQ(world->_layerCount[7], 1);
    EXPECT_EQ(world->_layerCount[12], 0);
}

TEST_F(WorldTest, QueuesAndHooks) {
    // add then remove before updateLists: never enters, no hook runs.
    auto ghost = world->add(probe("ghost"));
    world->remove(ghost);
    world->updateLists();
    EXPECT_EQ(ghost->get_world(), nullptr);
    EXPECT_TRUE(g_log.empty());

    // remove then add of a member: out and back in, at the head and on top.
    auto a = world->add(probe("A"));
    auto b = world->add(probe("B"));
    world->updateLists();
    g_log.clear();
    world->remove(a);
    world->add(a);
    world->updateLists();
    EXPECT_EQ(g_log, Log{"added A"});
    EXPECT_EQ(updateOrder(), (Log{"update A", "update B"}));
    EXPECT_EQ(renderOrder(), (Log{"render B", "render A"}));

    // Adding a member of another world, or removing one, does nothing.
    auto other = std::make_shared<World>();
    other->add(a);
    other->remove(b);
    other->updateLists();
    EXPECT_EQ(a->get_world(), world.get());
    EXPECT_EQ(b->get_world(), world.get());
}

TEST_F(WorldTest, HooksQueueingDuringTheirPass) {
    auto a = world->add(probe("A"));
    auto late = probe("late");
    a->onAdded = [&](Probe&) { world->add(late); };
    world->updateLists();
    EXPECT_EQ(late->get_world(), world.get()) << "an addition queued by added() joins the same pass";

    // A removal queued by added() waits: the removal pass has already run.
    auto b = probe("B");
    b->onAdded = [&](Probe&) { world->remove(late); };
    world->add(b);
    world->updateLists();
    EXPECT_EQ(late->get_world(), world.get());
    world->updateLists();
    EXPECT_EQ(late->get_world(), nullptr);
}

TEST_F(WorldTest, AddedDuringUpdateIsDrawnButUpdatedNextTime) {
    auto a = world->add(probe("A"));
    world->updateLists();
    auto b = probe("B");
    a->onUpdate = [&](Probe&) {
        if (!b->get_world()) world->add(b);
    };
    EXPECT_EQ(updateOrder(), Log{"update A"});
    world->updateLists();
    EXPECT_EQ(renderOrder(), (Log{"render A", "render B"}));
    EXPECT_EQ(updateOrder(), (Log{"update B", "update A"}));

    // A removed entity is still updated in the rest of that update.
    auto c = world->add(probe("C"));
    world->updateLists();
    c->onUpdate = [&](Probe&) { world->remove(a); };
    EXPECT_EQ(updateOrder(), (Log{"update C", "update B", "update A"}));
    world->updateLists();
    EXPECT_EQ(renderOrder(), (Log{"render B", "render C"}));
}

// A long list is walked with the entities ahead asked for early; a pass
// in which an update takes entities ahead out of the world, freeing them,
// and brings new ones in walks on as the list now stands, and the next
// pass follows the new list.
TEST_F(WorldTest, AListChangedInsideAPassIsWalkedAsItNowStands) {
    std::vector<std::weak_ptr<Probe>> gone;
    std::shared_ptr<Probe> first;
    {
        std::vector<std::shared_ptr<Probe>> all;
        for (int i = 0; i < 20; ++i) all.push_back(world->add(probe(std::to_string(i))));
        world->updateLists();
        first = all[19]; // the newest updates first
        for (int i = 5; i < 15; ++i) gone.push_back(all[size_t(i)]);
    }
    auto late = probe("late");
    first->onUpdate = [&](Probe&) {
        for (const auto& w : gone)
            if (auto p = w.lock()) world->remove(p);
        world->add(late);
        world->updateLists();
    };
    Log want{"update 19", "added late", "update 18", "update 17", "update 16", "update 15",
             "update 4",  "update 3",   "update 2",  "update 1",  "update 0"};
    EXPECT_EQ(updateOrder(), want);
    for (const auto& w : gone) EXPECT_TRUE(w.expired()) << "taken out and freed inside the pass";
    first->onUpdate = nullptr;
    want.erase(want.begin() + 1);
    want.insert(want.begin(), "update late");
    EXPECT_EQ(updateOrder(), want);
}

// An entity that takes itself out of the world, held by nothing else, is
// not freed while its own update runs; the pass stops there (it has no
// place in the list any more) and lets go of it once it ends. So does an
// update pass that an update runs inside the outer one.
TEST_F(WorldTest, AnEntityThatLeavesInsideItsOwnUpdateLivesUntilThePassEnds) {
    auto older = world->add(probe("older"));
    std::weak_ptr<Probe> leaving;
    bool aliveAfterLeaving = false, aliveAfterInnerPass = false;
    {
        auto p = world->add(probe("leaving"));
        leaving = p;
        p->onUpdate = [&](Probe& self) {
            if (!self.get_world()) return; // the inner pass does not reach it
            world->remove(world->shared(&self));
            world->updateLists();
            aliveAfterLeaving = !leaving.expired();
            world->update(); // a pass inside the pass
            aliveAfterInnerPass = !leaving.expired();
        };
    }
    world->updateLists();
    EXPECT_EQ(updateOrder(), (Log{"update leaving", "update older"}));
    EXPECT_TRUE(aliveAfterLeaving);
    EXPECT_TRUE(aliveAfterInnerPass);
    EXPECT_TRUE(leaving.expired()) << "let go of when the pass ended";
    EXPECT_EQ(updateOrder(), Log{"update older"});
}

TEST_F(WorldTest, InactiveEntitiesStillUpdateActiveGraphics) {
    auto g = std::make_shared<CountingGraphic>();
    auto e = world->addGraphic(g, 0, 5, 7);
    EXPECT_FALSE(e->active);
    EXPECT_EQ(e->x, 5);
    world->updateLists();
    world->update();
    EXPECT_EQ(g->updates, 0) << "a new graphic is not active";
    g->active = true;
    world->update();
    EXPECT_EQ(g->updates, 1);

    auto masked = world->addMask(std::make_shared<Mask>(), "solid", 1, 2);
    auto plain = world->addMask(std::make_shared<Mask>(), std::nullopt);
    world->updateLists();
    EXPECT_FALSE(masked->active);
    EXPECT_FALSE(masked->visible);
    EXPECT_EQ(world->_typeFirst["solid"], masked.get());
    EXPECT_EQ(world->_typeCount["solid"], 1);
    EXPECT_FALSE(plain->get_type());
    EXPECT_EQ(masked->get_mask()->parent, masked.get());
}

TEST_F(WorldTest, TypesAndNamesFollowTheSetters) {
    auto a = world->add(probe("A"));
    auto b = world->add(probe("B"));
    a->set_type("t");
    world->updateLists();
    EXPECT_EQ(world->_typeFirst["t"], a.get());
    b->set_type("t");
    EXPECT_EQ(world->_typeFirst["t"], b.get());
    EXPECT_EQ(world->_typeCount["t"], 2);
    b->set_type(std::nullopt);
    EXPECT_EQ(world->_typeFirst["t"], a.get());
    EXPECT_EQ(world->_typeCount["t"], 1);
    EXPECT_EQ(b->_typeNext, nullptr);

    a->set_name("hero");
    EXPECT_EQ(world->_entityNames["hero"], a.get());
    b->set_name("hero"); // a later registration replaces the earlier
    EXPECT_EQ(world->_entityNames["hero"], b.get());
    a->set_name(std::string("hero") + ""); // equal text: nothing
    world->remove(a);
    world->updateLists();
    EXPECT_EQ(world->_entityNames.at("hero"), b.get()) << "only the entity's own entry goes";
    EXPECT_EQ(world->_typeCount["t"], 0) << "type counts stay, at 0";
}

TEST_F(WorldTest, RemovalClearsTweensOnlyWithAutoClear) {
    auto a = world->add(probe("A"));
    auto b = world->add(probe("B"));
    world->updateLists();
    a->addTween(std::make_shared<Tween>(10));
    b->addTween(std::make_shared<Tween>(10));
    a->autoClear = true;
    world->removeAll();
    world->updateLists();
    EXPECT_FALSE(a->hasTweens());
    EXPECT_TRUE(b->hasTweens());
    EXPECT_EQ(world->_count, 0);
    EXPECT_TRUE(world->_layerList.empty());
    EXPECT_EQ(world->_updateFirst, nullptr);
}

TEST_F(WorldTest, RecyclingHandsBackTheNewestFirst) {
    auto a = world->add(std::make_shared<Other>());
    auto b = world->add(std::make_shared<Other>());
    world->updateLists();
    world->recycle(a);
    world->updateLists();
    world->recycle(b);
    world->updateLists();
    EXPECT_EQ(world->_classCount[typeid(Other)], 0);

    auto first = world->create<Other>();
    EXPECT_EQ(first, b);
    EXPECT_EQ(first->_recycleNext, nullptr);
    auto second = world->create<Other>(false);
    EXPECT_EQ(second, a);
    auto fresh = world->create<Other>();
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    world->updateLists();
    EXPECT_EQ(first->get_world(), world.get());
    EXPECT_EQ(second->get_world(), nullptr);
    EXPECT_EQ(world->_classCount[typeid(Other)], 2);
}

TEST_F(WorldTest, RecyclingTheLastOfAChainTwiceIsRefused) {
    auto a = std::make_shared<Other>();
    auto b = std::make_shared<Other>();
    world->recycle(a);
    world->recycle(b);
    world->updateLists();
    // a is the chain's last entity: its link is empty, yet it is parked.
    world->recycle(a);
    world->updateLists();
    EXPECT_EQ(world->create<Other>(false), b);
    EXPECT_EQ(world->create<Other>(false), a);
    auto fresh = world->create<Other>(false);
    EXPECT_NE(fresh, a) << "no cycle: the chain ended";

    world->recycle(fresh);
    world->updateLists();
    World::clearRecycled<Other>();
    EXPECT_NE(world->create<Other>(false), fresh);
}

TEST_F(WorldTest, WorldMouseAddsTheCamera) {
    utils::MousePosition::x = 10;
    utils::MousePosition::y = 20;
    world->camera->setTo(0.5, -0.5);
    EXPECT_EQ(world->get_mouseX(), 11); // 10.5 rounds up
    EXPECT_EQ(world->get_mouseY(), 20); // 19.5 rounds up
}

TEST_F(WorldTest, DestroyingAWorldFreesItsEntitiesToMoveOn) {
    auto keep = world->add(probe("A"));
    world->add(probe("B"));
    world->updateLists();
    world = nullptr;
    EXPECT_EQ(keep->get_world(), nullptr);
    auto next = std::make_shared<World>();
    next->add(keep);
    next->updateLists();
    EXPECT_EQ(keep->get_world(), next.get());
}
