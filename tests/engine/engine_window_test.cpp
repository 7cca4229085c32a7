#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/Record.h"
#include "engine/Tween.h"
#include "engine/utils/Ease.h"
#include "engine/World.h"
#include "platform/Application.h"
#include "platform/BitmapData.h"
#include "platform/Stage.h"
#include "support/TestWindow.h"

using namespace net::reruveruz;

namespace {

// A 40 × 30 block of solid colour at the owner's position, through the camera.
struct Block : Graphic {
    uint32_t color;
    explicit Block(uint32_t c) : color(c) {}
    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override {
        target.fillRect(platform::Rectangle(point.x + x - camera.x * scrollX, point.y + y - camera.y * scrollY, 40, 30),
                        color);
    }
};

struct CountingWorld : World {
    int updates = 0;
    void update() override {
        ++updates;
        World::update();
    }
};

} // namespace

// The whole road in a real window: the engine on the application's stage,
// its 4 ms timer on the virtual clock, the world drawn into the screen
// buffer, presented, and read back from the window.
TEST(EngineWindow, RunsSixtyUpdatesASecondAndShowsTheWorld) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    enginetest::EngineState state;
    const testsupport::WindowClosedAtTheEnd closed;
    platform::Stage& stage = *testsupport::openWindow(
        {.title = "engine window test", .width = 320, .height = 200, .vsync = false, .resizable = true});

    auto engine = std::make_shared<Engine>(320, 200, 60, true);
    auto world = std::make_shared<CountingWorld>();
    world->add(std::make_shared<Entity>(100, 50, std::make_shared<Block>(0xFFD02020)));
    // A block sliding 200 pixels in one second, eased, on a nearer layer.
    auto slider = world->add(std::make_shared<Entity>(0, 120, std::make_shared<Block>(0xFF2040D0)));
    slider->set_layer(-1);
    FP::tween(slider, Record::make({{"x", 200}}), 60, Record::make({{"ease", utils::Ease::quadOut}}));
    // And one that a looping alarm nudges 10 pixels every 15 updates.
    auto nudged = world->add(std::make_shared<Entity>(0, 160, std::make_shared<Block>(0xFF20A040)));
    FP::alarm(15, [nudged] { nudged->x += 10; }, Tween::LOOPING);
    world->camera->setTo(20, 10);
    FP::set_world(world);
    stage.addChild(engine);

    state.clock->advance(504); // the 4 ms tick after the 30th step of 1000/60 ms
    EXPECT_EQ(world->updates, 30);
    EXPECT_EQ(slider->x, 150) << "quadOut at one half is 0.75";
    state.clock->advance(500); // one virtual second and the tick that completes its 60th step
    EXPECT_EQ(world->updates, 60);
    EXPECT_EQ(slider->x, 200);
    EXPECT_EQ(nudged->x, 40);
    platform::Application::step(true);

    if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
    auto shot = enginetest::screenshot("engine-window.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 320);
    // The block sits at (100 − 20, 50 − 10) on screen.
    EXPECT_EQ(shot->getPixel(80 + 20, 40 + 15), 0xD02020u);
    EXPECT_EQ(shot->getPixel(80, 40), 0xD02020u);
    EXPECT_NE(shot->getPixel(79, 40), 0xD02020u);
    EXPECT_NE(shot->getPixel(200, 150), 0xD02020u);
    EXPECT_EQ(shot->getPixel(180, 110), 0x2040D0u) << "the slider at 200 − 20";
    EXPECT_EQ(shot->getPixel(20 + 10, 150 + 10), 0x20A040u) << "the nudged block at 40 − 20";

    stage.removeChild(engine);
    engine.reset();
}
