/*
 * Checks where a stored window ends up when the game opens again, and when its size is written
 * back. The first test feeds rectangles and display lists straight to the placement function. The
 * others write a store, open a headless display, start the application and resize it, then read
 * the store again. The store has to be written before the start, because the start is what picks
 * the window's size from it.
 */
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "shell/WindowPlacement.h"

using namespace shelltest;
using platform::Rectangle;

namespace {

TEST(WindowPlacementFit, StoredWindowsAreBroughtToAUsableVisiblePlace) {
    const std::vector<Rectangle> one = {Rectangle(0, 0, 1920, 1080)};
    const std::vector<Rectangle> two = {Rectangle(0, 0, 1920, 1080), Rectangle(1920, 0, 1280, 1024)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double x, y, w, h;
        std::vector<Rectangle> displays;
        WindowPlacement expected;
    };
    // A size of 0 x 0 gives the default 970 x 600, while 20 x 10 is raised only to 480 x 300.
    // Values that are not numbers are replaced one by one: the height 500 survives, and the window
    // is centred, x = (1920 - 970) / 2 = 475 and y = (1080 - 500) / 2 = 290. In the last row 880
    // of the 1000 columns lie on the second display, so x moves to its left edge, 1920, and y to
    // 1024 - 800 = 224.
    const Case cases[] = {
        {"inside stays", 100, 50, 1000, 700, one, {100, 50, 1000, 700}},
        {"0 x 0 reads as no size", 100, 50, 0, 0, one, {100, 50, 970, 600}},
        {"off every screen", 5000, -3000, 800, 600, one, {1120, 0, 800, 600}},
        {"half off the right", 1500, 900, 800, 600, one, {1120, 480, 800, 600}},
        {"larger than the display", -10, -10, 4000, 3000, one, {0, 0, 1920, 1080}},
        {"too small to use", 10, 10, 20, 10, one, {10, 10, 480, 300}},
        {"not numbers", nan, nan, nan, 500, one, {475, 290, 970, 500}},
        {"on the second display", 2000, 100, 1000, 800, two, {2000, 100, 1000, 800}},
        {"mostly on the second", 1800, 500, 1000, 800, two, {1920, 224, 1000, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement p = WindowPlacement::fit(c.x, c.y, c.w, c.h, c.displays);
        // NaN equals nothing, itself included, so one that got through would fail here.
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

class WindowMemory : public ShellTest {
protected:
    // A window-less application standing in for a 1920 × 1080 display.
    void openDisplay() {
        platform::ApplicationConfig config;
        config.headless = true;
        config.width = 1920;
        config.height = 1080;
        stage = nullptr;
        platform::Application::open(config);
    }
    void start() {
        ApplicationMain::start(platform::Application::stage());
        platform::Application::stage().enterFrame();
    }
};

TEST_F(WindowMemory, AWindowIsRestoredUsableAndRememberedOnEveryChange) {
    writeStore({{"windowed", true}, {"windowSize", {{"x", 100}, {"y", 50}, {"width", 0}, {"height", 0}}}});
    openDisplay();
    testing::internal::CaptureStderr();
    start();
    testing::internal::GetCapturedStderr();
    platform::Stage& s = platform::Application::stage();
    EXPECT_EQ(s.stageWidth(), 970) << "a stored 0 x 0 opens at the default size";
    EXPECT_EQ(s.stageHeight(), 600);
    EXPECT_EQ(net::reruveruz::FP::width, 970);

    platform::Application::resizeWindow(1000, 700);
    // Read while the application still runs, so the resize itself must have stored the size.
    const json size = readStore()["windowSize"];
    EXPECT_EQ(size["width"], 1000);
    EXPECT_EQ(size["height"], 700);
    EXPECT_EQ(net::reruveruz::FP::width, 1000) << "the game follows the window";
}

TEST_F(WindowMemory, FullScreenRunsRememberNoWindow) {
    // Unlike the test above, the store has no "windowed" entry.
    writeStore({{"windowSize", {{"x", 100}, {"y", 50}, {"width", 1000}, {"height", 700}}}});
    openDisplay();
    start();
    platform::Application::resizeWindow(1200, 800);
    EXPECT_EQ(readStore()["windowSize"]["width"], 1000) << "stored size ignored and kept";
}

} // namespace
