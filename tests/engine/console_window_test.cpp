#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/KeyboardEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using namespace net::reruveruz;

namespace {

// A 40 × 30 block of colour at the owner's position, through the camera.
struct Block : Graphic {
    uint32_t color;
    explicit Block(uint32_t c) : color(c) {}
    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override {
        target.fillRect(platform::Rectangle(point.x + x - camera.x * scrollX, point.y + y - camera.y * scrollY, 40, 30),
                        color);
    }
};

// Moves two pixels right on every update, so a step shows.
struct Mover : Entity {
    Mover(double x, double y, uint32_t color) : Entity(x, y, std::make_shared<Block>(color)) {
        width = 40;
        height = 30;
    }
    void update() override { x += 2; }
};

struct CountingWorld : World {
    int updates = 0;
    void update() override {
        ++updates;
        World::update();
    }
};

std::shared_ptr<platform::BitmapData> screenshot(const std::string& name) {
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    std::string dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    if (!platform::Application::saveScreenshot(dir + "/" + name)) return nullptr;
    std::string oldRoot = platform::Assets::root();
    platform::Assets::setRoot(dir);
    auto shot = platform::Assets::getBitmapData(name, false);
    platform::Assets::setRoot(oldRoot);
    return shot;
}

} // namespace

// The console in a real window: running over a moving world, toggled into
// its paused debug view with the back-quote key, stepped with its step
// button, and resumed.
TEST(ConsoleWindow, ToggledPausedAndSteppedOnScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    enginetest::EngineState state;
    platform::ApplicationConfig config;
    config.title = "console window test";
    config.width = 480;
    config.height = 300;
    config.vsync = false;
    platform::Stage& stage = platform::Application::open(config);

    auto engine = std::make_shared<Engine>(480, 300, 60, true);
    auto world = std::make_shared<CountingWorld>();
    auto mover = std::make_shared<Mover>(100, 120, 0xFFD02020);
    world->add(mover);
    world->add(std::make_shared<Mover>(300, 200, 0xFF2040D0));
    FP::set_world(world);
    stage.addChild(engine);

    debug::Console& console = *FP::get_console();
    console.enable();
    for (int i = 1; i <= 40; ++i) FP::log({Dynamic("log line"), Dynamic(i)});

    state.clock->advance(1004); // 60 updates
    EXPECT_EQ(world->updates, 60);
    EXPECT_EQ(mover->x, 220);
    platform::Application::step(true);
    auto running = screenshot("console-running.png");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->getPixel(220 + 20, 120 + 15), 0xD02020u) << "the game shows while running";
    EXPECT_EQ(console._logReadText1->text(), "log line 40");
    EXPECT_EQ(console._entReadText->text(), "2 Entities");

    // Back-quote pauses the console and the engine behind it.
    stage.dispatchKey(platform::KeyboardEvent::KEY_DOWN, 192, 96);
    state.clock->advance(17);
    stage.dispatchKey(platform::KeyboardEvent::KEY_UP, 192, 96);
    ASSERT_TRUE(console.get_paused());
    EXPECT_TRUE(engine->paused);
    int updates = world->updates;
    state.clock->advance(500);
    EXPECT_EQ(world->updates, updates) << "no updates while paused";

    // The step button runs exactly one update.
    platform::Point step = console._butStep->localToGlobal(platform::Point(8, 8));
    stage.dispatchMouse(platform::MouseEvent::MOUSE_MOVE, step.x, step.y, false);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_DOWN, step.x, step.y, true);
    state.clock->advance(17);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_UP, step.x, step.y, false);
    state.clock->advance(17);
    EXPECT_EQ(world->updates, updates + 1);
    EXPECT_EQ(mover->x, 222);
    EXPECT_EQ(console._butStep->alpha(), 1) << "lit under the pointer";

    platform::Application::step(true);
    auto paused = screenshot("console-paused.png");
    ASSERT_TRUE(paused);
    auto reddish = [](uint32_t rgb) { return (rgb >> 16) > ((rgb >> 8) & 0xFF) + 0x40; };
    auto greenish = [](uint32_t rgb) { return ((rgb >> 8) & 0xFF) > (rgb >> 16) + 0x40; };
    EXPECT_EQ(paused->getPixel(200, 60), 0xFFFFFFu) << "the white backdrop hides the game";
    EXPECT_TRUE(reddish(paused->getPixel(222, 135))) << "the hit box outline, left edge";
    EXPECT_TRUE(reddish(paused->getPixel(240, 120))) << "top edge";
    EXPECT_TRUE(greenish(paused->getPixel(219, 120))) << "the position marker";
    uint32_t panel = paused->getPixel(5, 5);
    EXPECT_LT(panel & 0xFF, 0x80u) << "the dark frame-rate panel";

    // A selects everything on screen.
    stage.dispatchMouse(platform::MouseEvent::MOUSE_MOVE, 240, 150, false);
    stage.dispatchKey(platform::KeyboardEvent::KEY_DOWN, 65, 97);
    state.clock->advance(17);
    stage.dispatchKey(platform::KeyboardEvent::KEY_UP, 65, 97);
    EXPECT_EQ(console.SELECT_LIST.size(), 2u);

    // Back-quote again resumes and forgets the selection.
    stage.dispatchKey(platform::KeyboardEvent::KEY_DOWN, 192, 96);
    state.clock->advance(17);
    stage.dispatchKey(platform::KeyboardEvent::KEY_UP, 192, 96);
    EXPECT_FALSE(console.get_paused());
    EXPECT_FALSE(engine->paused);
    EXPECT_TRUE(console.SELECT_LIST.empty());
    updates = world->updates;
    state.clock->advance(100);
    EXPECT_GT(world->updates, updates);

    stage.removeChild(engine);
    engine.reset();
    platform::Application::close();
}
