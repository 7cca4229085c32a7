#include <gtest/gtest.h>

#include <cstdlib>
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
#include "support/TestWindow.h"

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

// Presses and releases a key, one update apart.
void tap(platform::Stage& stage, enginetest::EngineState& state, int key, int ch) {
    stage.dispatchKey(platform::KeyboardEvent::KEY_DOWN, key, ch);
    state.clock->advance(17);
    stage.dispatchKey(platform::KeyboardEvent::KEY_UP, key, ch);
    state.clock->advance(17);
}

// Moves the pointer there, presses and releases, one update apart.
void click(platform::Stage& stage, enginetest::EngineState& state, platform::Point at) {
    stage.dispatchMouse(platform::MouseEvent::MOUSE_MOVE, at.x, at.y, false);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_DOWN, at.x, at.y, true);
    state.clock->advance(17);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_UP, at.x, at.y, false);
    state.clock->advance(17);
}

} // namespace

// The console in a real window: running over a moving world, toggled into
// its paused debug view with the back-quote key, stepped with its step
// button, its entities selected and nudged, its output view scrolled, and
// resumed. With QUORVANE_SCREENSHOT_DIR set the pictures are kept.
TEST(ConsoleWindow, ToggledPausedAndSteppedOnScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    enginetest::EngineState state;
    const testsupport::WindowClosedAtTheEnd closed;
    platform::Stage& stage = *testsupport::openWindow(
        {.title = "console window test", .width = 640, .height = 400, .vsync = false, .resizable = true});

    auto engine = std::make_shared<Engine>(640, 400, 60, true);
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
    if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
    auto running = enginetest::screenshot("console-running.png");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->getPixel(220 + 20, 120 + 15), 0xD02020u) << "the game shows while running";
    EXPECT_EQ(console._logReadText1->text(), "log line 40");
    EXPECT_EQ(console._entReadText->text(), "2 Entities");

    // Back-quote pauses the console and the engine behind it.
    tap(stage, state, 192, 96);
    ASSERT_TRUE(console.get_paused());
    EXPECT_TRUE(engine->paused);
    int updates = world->updates;
    state.clock->advance(500);
    EXPECT_EQ(world->updates, updates) << "no updates while paused";

    // The step button runs exactly one update.
    click(stage, state, console._butStep->localToGlobal(platform::Point(8, 8)));
    EXPECT_EQ(world->updates, updates + 1);
    EXPECT_EQ(mover->x, 222);
    EXPECT_EQ(console._butStep->alpha(), 1) << "lit under the pointer";

    platform::Application::step(true);
    auto paused = enginetest::screenshot("console-paused.png");
    ASSERT_TRUE(paused);
    auto reddish = [](uint32_t rgb) { return (rgb >> 16) > ((rgb >> 8) & 0xFF) + 0x40; };
    auto greenish = [](uint32_t rgb) { return ((rgb >> 8) & 0xFF) > (rgb >> 16) + 0x40; };
    EXPECT_EQ(paused->getPixel(200, 60), 0xFFFFFFu) << "the white backdrop hides the game";
    EXPECT_TRUE(reddish(paused->getPixel(222, 135))) << "the hit box outline, left edge";
    EXPECT_TRUE(reddish(paused->getPixel(240, 120))) << "top edge";
    EXPECT_TRUE(greenish(paused->getPixel(219, 120))) << "the position marker";
    uint32_t panel = paused->getPixel(5, 5);
    EXPECT_LT(panel & 0xFF, 0x80u) << "the dark frame-rate panel";
    const double stripLeft = console._butRead->x() - 20;
    EXPECT_GT(stripLeft, console._memReadText->x() + console._memReadText->width())
        << "the button strip clears the memory read-out";

    // A selects everything on screen; shift and an arrow nudge the selection.
    stage.dispatchMouse(platform::MouseEvent::MOUSE_MOVE, 240, 150, false);
    tap(stage, state, 65, 97);
    EXPECT_EQ(console.SELECT_LIST.size(), 2u);
    stage.dispatchKey(platform::KeyboardEvent::KEY_DOWN, 16, 0);
    tap(stage, state, 39, 0);
    tap(stage, state, 40, 0);
    stage.dispatchKey(platform::KeyboardEvent::KEY_UP, 16, 0);
    state.clock->advance(17);
    EXPECT_EQ(mover->x, 223);
    EXPECT_EQ(mover->y, 121);
    platform::Application::step(true);
    auto selected = enginetest::screenshot("console-selected.png");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->getPixel(223 + 20, 121), 0xFFFFFFu) << "selected: outlined in white";
    EXPECT_FALSE(reddish(selected->getPixel(223 + 20, 121))) << "the selection's outline is no longer red";
    EXPECT_NE(console._debReadText1->text().find("Selected: 2"), std::string::npos);

    // The output view, its log scrolled to the middle by the thumb's track.
    click(stage, state, console._butDebug->localToGlobal(platform::Point(8, 8)));
    ASSERT_FALSE(console.get_debug());
    const platform::Rectangle track = console._logBarGlobal;
    const double middle = track.y + track.height / 2;
    stage.dispatchMouse(platform::MouseEvent::MOUSE_MOVE, track.x + 8, middle, false);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_DOWN, track.x + 8, middle, true);
    state.clock->advance(17);
    state.clock->advance(17);
    stage.dispatchMouse(platform::MouseEvent::MOUSE_UP, track.x + 8, middle, false);
    state.clock->advance(17);
    EXPECT_NEAR(console._logScroll, 0.5, 0.01);
    const std::string shown = console._logReadText1->text();
    EXPECT_EQ(shown.substr(0, 12), "log line 11\n") << "lines 10 … 30 of 40 at 21 lines a page";
    platform::Application::step(true);
    auto output = enginetest::screenshot("console-output.png");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->getPixel(16, static_cast<int>(middle)), 0xFFFFFFu) << "the thumb on the track";
    const platform::TextField& log = *console._logReadText1;
    EXPECT_EQ(log.numLines(), 22) << "21 lines and the empty one after the last line break";
    EXPECT_DOUBLE_EQ(log.getLineMetrics(0).height, 16.5) << "lines at the pitch the page is counted at";
    // 340 / 16.5 rounds up to 21, so the last line of a page stands mostly
    // below the window, as the layout has it; the 20 before it show whole.
    EXPECT_LE(log.localToGlobal(platform::Point(0, 2 + 20 * 16.5)).y, 400);
    EXPECT_GT(log.localToGlobal(platform::Point(0, 2 + 20 * 16.5 + log.getLineMetrics(20).ascent)).y, 400);

    // Back-quote again resumes and forgets the selection.
    tap(stage, state, 192, 96);
    EXPECT_FALSE(console.get_paused());
    EXPECT_FALSE(engine->paused);
    EXPECT_TRUE(console.SELECT_LIST.empty());
    updates = world->updates;
    state.clock->advance(100);
    EXPECT_GT(world->updates, updates);

    stage.removeChild(engine);
    engine.reset();
}
