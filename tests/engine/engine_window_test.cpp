#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/World.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Stage.h"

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
    platform::ApplicationConfig config;
    config.title = "engine window test";
    config.width = 320;
    config.height = 200;
    config.vsync = false;
    platform::Stage& stage = platform::Application::open(config);

    auto engine = std::make_shared<Engine>(320, 200, 60, true);
    auto world = std::make_shared<CountingWorld>();
    world->add(std::make_shared<Entity>(100, 50, std::make_shared<Block>(0xFFD02020)));
    world->camera->setTo(20, 10);
    FP::set_world(world);
    stage.addChild(engine);

    state.clock->advance(1004); // one virtual second and the tick that completes its 60th step
    EXPECT_EQ(world->updates, 60);
    platform::Application::step(true);

    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    std::string dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    std::string oldRoot = platform::Assets::root();
    ASSERT_TRUE(platform::Application::saveScreenshot(dir + "/engine-window.png"));
    platform::Assets::setRoot(dir);
    auto shot = platform::Assets::getBitmapData("engine-window.png", false);
    platform::Assets::setRoot(oldRoot);
    ASSERT_EQ(shot->width(), 320);
    // The block sits at (100 − 20, 50 − 10) on screen.
    EXPECT_EQ(shot->getPixel(80 + 20, 40 + 15), 0xD02020u);
    EXPECT_EQ(shot->getPixel(80, 40), 0xD02020u);
    EXPECT_NE(shot->getPixel(79, 40), 0xD02020u);
    EXPECT_NE(shot->getPixel(200, 150), 0xD02020u);

    stage.removeChild(engine);
    engine.reset();
    platform::Application::close();
}
