/*
 * Runs the engine on a 64 by 48 stage under a virtual clock and checks what each stretch of time
 * produces. Clock ticks build up whole steps, a step updates the current world and then applies a
 * requested world switch, and a render follows. The test engine and worlds count calls or write to
 * a shared log, which is how order is verified. Most tests put the engine on the stage first and
 * then move the clock, since a world requested afterwards becomes current only at the end of the
 * next update. The remaining tests cover the global state in FP: volume, camera, console and
 * bitmap cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/KeyboardEvent.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "platform/Time.h"

using namespace net::reruveruz;

namespace {

// Shared by the worlds and the engine so that their calls appear in one sequence. Tests clear it
// midway to drop the entries of their set-up.
std::vector<std::string> g_log;

// Logs before doing the work, so an entry marks the start of an update. World::update() must still
// be called, while begin and end only log.
struct LoggingWorld : World {
    std::string id;
    // Runs inside the update, ahead of World::update(), which lets a test read input or request a
    // world at that moment. May be empty.
    std::function<void()> onUpdate;
    explicit LoggingWorld(std::string n) : id(std::move(n)) {}
    void update() override {
        g_log.push_back("update " + id);
        if (onUpdate) onUpdate();
        World::update();
    }
    void begin() override { g_log.push_back("begin " + id); }
    void end() override { g_log.push_back("end " + id); }
};

// Counts updates and renders and then passes them on to Engine; init and the focus hooks are
// replaced outright.
struct TestEngine : Engine {
    int updates = 0, renders = 0, gained = 0, lost = 0;
    std::function<void()> onInit;
    // Clock readings taken as each render begins, from which the frame-rate test works out the
    // expected periods.
    std::vector<int32_t> renderTimes;
    TestEngine(double rate = 60, bool fixed = true) : Engine(64, 48, rate, fixed) {}
    void init() override {
        g_log.push_back("init");
        if (onInit) onInit();
    }
    void update() override {
        ++updates;
        Engine::update();
    }
    void render() override {
        ++renders;
        renderTimes.push_back(FP::clockMs());
        Engine::render();
    }
    void focusGained() override { ++gained; }
    void focusLost() override { ++lost; }
};

class EngineLoopTest : public ::testing::Test {
protected:
    // The log is a global and would otherwise carry entries over from the previous test.
    EngineLoopTest() { g_log.clear(); }
    // Declared first, so it is built before the stage and the engine and destroyed after them.
    enginetest::EngineState state;
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(64, 48);
    std::shared_ptr<TestEngine> engine;

    // Adding the engine to the stage is what sets it going. A test that needs a hook or a world in
    // place before init builds the engine itself.
    void start(double rate = 60, bool fixed = true) {
        engine = std::make_shared<TestEngine>(rate, fixed);
        stage->addChild(engine);
    }
    // Lets the timers tick on the way, unlike stall(): 1000 ms give 59 updates here but only 5
    // there.
    void advance(int64_t ms) { state.clock->advance(ms); }
    // A stall: the clock jumps and the tick timer fires once late.
    void stall(int64_t ms) {
        state.clock->set(state.clock->nowMs() + ms);
        platform::Time::runDueTimers();
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(EngineLoopTest, SixtyUpdatesASecondOnAFourMillisecondTimer) {
    start();
    EXPECT_EQ(FP::width, 64);
    EXPECT_EQ(FP::halfHeight, 24);
    EXPECT_TRUE(FP::timeInFrames);
    EXPECT_EQ(FP::stage, stage.get());
    advance(1000);
    // 1000 ms hold 60 steps of 1000/60 only up to rounding: the 60th comes at the next tick.
    EXPECT_EQ(engine->updates, 59);
    EXPECT_EQ(engine->renders, 59);
    advance(4);
    EXPECT_EQ(engine->updates, 60);
    advance(9000);
    EXPECT_EQ(engine->updates, 600);
    // A 4 ms tick is shorter than a 16.67 ms step, so no tick holds two steps and renders keep
    // pace with updates.
    EXPECT_EQ(engine->renders, 600);
    EXPECT_DOUBLE_EQ(FP::elapsed, 1.0 / 60);
}

TEST_F(EngineLoopTest, AStallIsCappedAtFiveUpdatesWithTheRemainderCarried) {
    start();
    stall(1000);
    EXPECT_EQ(engine->updates, 5) << "100 - 5 steps leaves a hair under one step";
    EXPECT_EQ(engine->renders, 1);
    double rate = 1000.0 / 60;
    // Of the 1000 ms only 100 are kept. The step is subtracted five times, not multiplied out,
    // because the comparison is exact and must collect the same rounding as the engine.
    double carried = 100.0;
    for (int i = 0; i < 5; ++i) carried -= rate;
    EXPECT_EQ(engine->_delta, carried);
    EXPECT_LT(engine->_delta, rate);
    advance(4); // the timer resumed from the stall; its next tick makes one step
    EXPECT_EQ(engine->updates, 6);
    EXPECT_EQ(engine->renders, 2);
}

TEST_F(EngineLoopTest, ATickWithoutAWholeStepDoesNothing) {
    start();
    // Four ticks make 16 ms, just under the 16.67 ms step; the fifth brings 20 ms and one update.
    advance(16);
    EXPECT_EQ(engine->updates, 0);
    EXPECT_EQ(engine->renders, 0);
    EXPECT_EQ(engine->_delta, 16);
    EXPECT_EQ(engine->_gameTime, 0) << "the tick's work never started";
    advance(4);
    EXPECT_EQ(engine->updates, 1);
    EXPECT_EQ(engine->_gameTime, FP::clockMs());
}

TEST_F(EngineLoopTest, KeysAdvanceWhilePaused) {
    start();
    engine->paused = true;
    stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, utils::Key::LEFT, 0);
    advance(20);
    EXPECT_EQ(engine->updates, 0);
    EXPECT_EQ(engine->renders, 0);
    engine->paused = false;
    // Starts as true so that the test fails if the world's update never runs.
    bool seen = true;
    auto world = std::make_shared<LoggingWorld>("W");
    world->onUpdate = [&] { seen = utils::Input::pressed(utils::Key::LEFT); };
    FP::set_world(world);
    // The world arrives at the end of this update, so its own first update is the one in the next
    // advance.
    advance(20); // switches in
    advance(20);
    EXPECT_FALSE(seen) << "a press made during a pause is not seen after it";
    // The held state outlasts the pause, since no key-up was sent; only the one-time press is used
    // up.
    EXPECT_TRUE(utils::Input::check(utils::Key::LEFT));
}

TEST_F(EngineLoopTest, APressIsSeenByExactlyOneUpdate) {
    start();
    auto world = std::make_shared<LoggingWorld>("W");
    int seen = 0;
    // Adds 1 for each update that sees the press, so the roughly thirty updates in 500 ms must
    // total exactly 1.
    world->onUpdate = [&] { seen += utils::Input::pressed(utils::Key::SPACE); };
    FP::set_world(world);
    advance(20);
    stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, utils::Key::SPACE, 32);
    advance(500);
    EXPECT_EQ(seen, 1);
}

TEST_F(EngineLoopTest, WorldsSwitchAtTheEndOfTheUpdate) {
    auto before = std::make_shared<LoggingWorld>("before");
    // Requested before an engine exists, so the request waits until one reaches the stage.
    FP::set_world(before);
    auto inInit = std::make_shared<LoggingWorld>("init");
    engine = std::make_shared<TestEngine>();
    // Requested from init, after the pending switch has been made, so this world waits for the end
    // of the first update. That is why "update before" is logged ahead of "begin init".
    engine->onInit = [&] { FP::set_world(inInit); };
    auto first = FP::get_world();
    EXPECT_EQ(FP::camera, first->camera);
    stage->addChild(engine);
    EXPECT_EQ(g_log, (Log{"begin before", "init"})) << "requested before arrival: switched in before init";
    EXPECT_EQ(FP::get_world(), before);
    advance(20);
    EXPECT_EQ(g_log, (Log{"begin before", "init", "update before", "end before", "begin init"}));

    // A request made during an update: same update, after the old world's list changes.
    auto b = std::make_shared<LoggingWorld>("B");
    std::shared_ptr<World> seenDuring;
    inInit->onUpdate = [&] {
        FP::set_world(b);
        seenDuring = FP::get_world();
    };
    g_log.clear();
    // 16 ms is enough here: 20 ms less one step leaves 3.33, and 19.33 ms hold another step.
    advance(16);
    EXPECT_EQ(seenDuring, inInit);
    EXPECT_EQ(g_log, (Log{"update init", "end init", "begin B"}));
    EXPECT_EQ(FP::get_world(), b);
    EXPECT_EQ(FP::camera, b->camera) << "the camera is the world's own point";
    // Written through FP and read through the world, which shows that both hold the same point and
    // not a copy.
    FP::camera->x = 5;
    EXPECT_EQ(b->camera->x, 5);

    // Writing the current world keeps a pending request; null cancels it.
    auto c = std::make_shared<LoggingWorld>("C");
    FP::set_world(c);
    // b is already current, so this leaves c waiting; the null below is what drops it, and b
    // simply goes on updating.
    FP::set_world(b);
    EXPECT_EQ(FP::_goto, c);
    FP::set_world(nullptr);
    g_log.clear();
    advance(17);
    EXPECT_EQ(g_log, Log{"update B"});
}

TEST_F(EngineLoopTest, AutoClearDropsTheOldWorldsTweens) {
    start();
    auto a = std::make_shared<LoggingWorld>("A");
    // Only this world asks to be cleared. The second one keeps the default, and its tween must
    // survive when the switch goes back.
    a->autoClear = true;
    FP::set_world(a);
    advance(20);
    a->addTween(std::make_shared<Tween>(100), true);
    auto b = std::make_shared<LoggingWorld>("B");
    b->addTween(std::make_shared<Tween>(100), true);
    FP::set_world(b);
    advance(17);
    EXPECT_FALSE(a->hasTweens());
    FP::set_world(a);
    advance(17);
    EXPECT_TRUE(b->hasTweens());
}

TEST_F(EngineLoopTest, UpdateOrderAndInactiveWorlds) {
    start();
    auto world = std::make_shared<LoggingWorld>("W");
    FP::set_world(world);
    advance(20);
    g_log.clear();
    // The easing function serves as the probe: it logs when the tween is updated and returns t
    // unchanged.
    FP::tweener->addTween(std::make_shared<Tween>(100, Tween::PERSIST, nullptr, [](double t) {
                              g_log.push_back("global tween");
                              return t;
                          }),
                          true);
    world->addTween(std::make_shared<Tween>(100, Tween::PERSIST, nullptr, [](double t) {
                        g_log.push_back("world tween");
                        return t;
                    }),
                    true);
    advance(17);
    EXPECT_EQ(g_log, (Log{"global tween", "world tween", "update W"}));

    // An inactive world gets neither its tweens nor its update, but the global tweener and the
    // world switch carry on.
    world->active = false;
    auto e = world->add(std::make_shared<Entity>());
    auto next = std::make_shared<LoggingWorld>("next");
    FP::set_world(next);
    g_log.clear();
    advance(17);
    EXPECT_EQ(g_log, (Log{"global tween", "end W", "begin next"}));
    // The entity joined the world it was added to, although that world ended in the same update.
    EXPECT_EQ(e->get_world(), world.get()) << "queues are applied even while inactive";
}

TEST_F(EngineLoopTest, RenderDrawsTheWorldIntoTheShownBuffer) {
    // Subtracts the camera from the position, so a dot at (10, 5) under a camera at (2, 1) lands
    // on pixel (8, 4).
    struct Dot : Graphic {
        void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override {
            target.setPixel32(static_cast<int>(point.x - camera.x), static_cast<int>(point.y - camera.y), 0xFFFF0000);
        }
    };
    start();
    auto world = std::make_shared<World>();
    world->add(std::make_shared<Entity>(10, 5, std::make_shared<Dot>()));
    world->camera->setTo(2, 1);
    FP::set_world(world);
    // A single step both switches the world in and draws it, because the render comes after the
    // switch.
    advance(20);
    ASSERT_EQ(engine->renders, 1);
    auto shown = FP::screen->_bitmap[static_cast<size_t>(FP::screen->_current)];
    EXPECT_TRUE(shown->visible());
    EXPECT_EQ(shown->bitmapData(), FP::buffer);
    EXPECT_EQ(FP::buffer->getPixel32(8, 4), 0xFFFF0000u);
    EXPECT_EQ(utils::Draw::_target, FP::buffer);
    EXPECT_EQ(utils::Draw::_camera, FP::camera);
    advance(17);
    // FP::buffer is read afresh for each check, because it refers to a different bitmap after a
    // swap.
    EXPECT_EQ(FP::buffer->getPixel32(8, 4), 0xFFFF0000u) << "the other buffer, cleared and drawn again";
    world->visible = false;
    advance(17);
    // The buffer is still cleared when the world is hidden, so the earlier dot must not linger.
    EXPECT_EQ(FP::buffer->getPixel32(8, 4), 0u);
}

TEST_F(EngineLoopTest, FrameRateOverTheLastTenRenders) {
    start();
    advance(20);
    EXPECT_EQ(FP::frameRate, 0) << "the first period, the first render's own duration, is 0 ms: no rate yet, "
                                   "not an infinite one";
    advance(200);
    ASSERT_GE(engine->renderTimes.size(), 12u);
    const auto& t = engine->renderTimes;
    size_t n = t.size();
    // Ten periods lie between eleven readings, hence n - 11. Renders at 52 and 220 ms after the
    // start, for example, give a sum of 168 and a rate of 1000 / 16.8, about 59.5.
    int32_t sum = t[n - 1] - t[n - 11];
    EXPECT_EQ(engine->_frameList.size(), 10u);
    EXPECT_EQ(engine->_frameListSum, sum);
    EXPECT_EQ(FP::frameRate, 1000 / (sum / 10.0));
}

TEST_F(EngineLoopTest, FocusChanges) {
    start();
    stage->dispatchStageEvent("deactivate");
    EXPECT_FALSE(FP::focused);
    EXPECT_EQ(engine->lost, 1);
    stage->dispatchStageEvent("activate");
    EXPECT_TRUE(FP::focused);
    EXPECT_EQ(engine->gained, 1);
    EXPECT_EQ(stage->align(), "topLeft");
    EXPECT_EQ(stage->scaleMode(), "noScale");
    EXPECT_EQ(stage->frameRate(), 60);
}

TEST_F(EngineLoopTest, VariableStepFollowsFrames) {
    start(60, false);
    EXPECT_FALSE(FP::timeInFrames);
    // Without the fixed step, the frame event drives the update. The clock has to move first, as
    // the elapsed time is what has passed when the frame arrives.
    state.clock->set(state.clock->nowMs() + 20);
    stage->enterFrame();
    EXPECT_EQ(engine->updates, 1);
    EXPECT_EQ(engine->renders, 1);
    // The expected value follows the engine's own cap on elapsed time, in seconds, so the check
    // holds on either side of it.
    EXPECT_EQ(FP::elapsed, 0.02 > engine->maxElapsed ? engine->maxElapsed : 0.02);
    FP::rate = 2;
    state.clock->set(state.clock->nowMs() + 10);
    // FP::rate scales the step: 10 ms at rate 2 count as 0.02 seconds.
    stage->enterFrame();
    EXPECT_EQ(FP::elapsed, 0.01 * 2);
}

TEST_F(EngineLoopTest, ClockWrapAfterThirtyTwoBits) {
    // Starts 500 ms before 2^32, so the wrap falls about halfway through the run. The count must
    // match the 60 updates that 1004 ms give anywhere else.
    state.clock->set(4294967296LL - 500);
    start();
    advance(1004);
    EXPECT_EQ(engine->updates, 60) << "the 32-bit reading wrapped mid-run";
}

TEST_F(EngineLoopTest, RefusesAnUnusableFrameRate) {
    // A step of 1000 / rate would be infinite for 0, negative for -60, zero for infinity and not a
    // number for NaN. The constructor must throw before such an engine reaches a stage.
    for (double bad : {0.0, -60.0, double(INFINITY), double(NAN)}) EXPECT_THROW(TestEngine e(bad), platform::Error) << bad;
}

TEST_F(EngineLoopTest, GlobalsOfTheEngine) {
    start();
    EXPECT_NE(FP::get_randomSeed(), 0) << "seeded at construction";
    ASSERT_TRUE(FP::entity);

    EXPECT_EQ(FP::set_volume(-3), 0);
    EXPECT_EQ(FP::get_volume(), 0);
    EXPECT_EQ(platform::SoundMixer::soundTransform().volume, 0);
    // Changes the mixer without telling FP, so that a repeated write of the stored volume would
    // show up as 0 in place of 0.5.
    platform::SoundMixer::setSoundTransform(platform::SoundTransform(0.5, 0));
    FP::set_volume(0); // the stored value again: the mixer is not touched
    EXPECT_EQ(platform::SoundMixer::soundTransform().volume, 0.5);
    // Pan is clamped to the range -1 to 1, and the setter returns the clamped value.
    EXPECT_EQ(FP::set_pan(2), 1);
    EXPECT_EQ(FP::set_pan(-1.5), -1);
    // The mixer is reached through static calls and outlives this test, so volume and pan go back
    // to 1 and 0.
    FP::set_volume(1);
    FP::set_pan(0);

    FP::setCamera(3, 4);
    EXPECT_EQ(*FP::get_world()->camera, platform::Point(3, 4));
    FP::resetCamera();
    EXPECT_EQ(*FP::camera, platform::Point(0, 0));

    // The clock has not moved since the start, so the first reading is 0; the next gives the 7 ms
    // in between.
    EXPECT_EQ(FP::timeFlag(), 0);
    advance(7);
    EXPECT_EQ(FP::timeFlag(), 7);
}

TEST_F(EngineLoopTest, LogAndWatchReachOnlyAnExistingConsole) {
    FP::log({"lost", 1}); // no console: nothing, and none is made
    FP::watch({"lost"});
    EXPECT_EQ(FP::_console, nullptr);
    auto console = FP::get_console();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(FP::get_console(), console) << "built once";
    FP::log({"a", 1.5, true});
    FP::log({"single"});
    FP::watch({"speed"});
    // Stops here if entries are missing, since size() - 2 would wrap around below. Entries are
    // read from the end, so earlier lines in the log do not matter.
    ASSERT_GE(console->LOG.size(), 2u);
    // The values of one call are joined with single spaces into one line.
    EXPECT_EQ(console->LOG[console->LOG.size() - 2], "a 1.5 true");
    EXPECT_EQ(console->LOG.back(), "single");
    EXPECT_EQ(console->WATCH_LIST.back(), "speed");
}

TEST_F(EngineLoopTest, ImageCacheSharesOneBitmapPerClass) {
    int made = 0;
    ImageClass tile{"Tile", [&] {
                        ++made;
                        return std::make_shared<platform::BitmapData>(2, 2);
                    }};
    ImageClass empty{"Empty", [&] {
                         ++made;
                         return std::shared_ptr<platform::BitmapData>();
                     }};
    auto a = FP::getBitmap(tile);
    EXPECT_EQ(FP::getBitmap(tile), a);
    EXPECT_EQ(made, 1);
    FP::clearBitmapCache();
    // a still holds the old bitmap, so a new one cannot reuse its address and the comparison is
    // reliable.
    EXPECT_NE(FP::getBitmap(tile), a);
    EXPECT_EQ(made, 2);
    // A null result is not stored, so both calls run the factory and the count goes from 2 to 4.
    FP::getBitmap(empty);
    FP::getBitmap(empty);
    EXPECT_EQ(made, 4) << "a class without a bitmap is made again every time";
}
