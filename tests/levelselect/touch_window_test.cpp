#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "levelselect/touch_fixture.h"
#include "platform/Application.h"
#include "platform/SharedObject.h"
#include "shell/Settings.h"

using namespace touchtest;

namespace {

// The game as a player on a tablet meets it: a real window on the display,
// the shipped campaign, started with `touch` and driven by finger events
// alone, which go through the window system's event queue like real ones.
class TouchWindow : public TouchTest {
protected:
    void TearDown() override {
        closeWindow();
        TouchTest::TearDown();
    }

    void openWindow(int width, int height) {
        platform::Assets::setRoot(std::filesystem::current_path().string());
        LevelData::assetFolder = std::filesystem::current_path().string();
        platform::ApplicationConfig config;
        config.title = "Quorvane";
        config.width = width;
        config.height = height;
        config.resizable = false;
        platform::Stage& window = platform::Application::open(config);
        stage = std::shared_ptr<platform::Stage>(&window, [](platform::Stage*) {});
        width_ = width;
        height_ = height;
    }

    void closeWindow() {
        stage.reset();
        platform::Application::close();
    }

    // A new run on the same store, in a new window.
    void restart(const nlohmann::json& store) {
        closeWindow();
        TouchTest::TearDown();
        TouchTest::SetUp();
        writeStore(store);
        openWindow(width_, height_);
        main = &startGame({"touch=1"}, width_, height_);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        stage->setDisplayState("normal");
        update(10);
    }

    // One finger event into the window's queue, then the pass of the loop
    // that hands it to the stage.
    void finger(Uint32 type, double x, double y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = static_cast<float>(x / width_);
        e.tfinger.y = static_cast<float>(y / height_);
        e.tfinger.pressure = 1;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        platform::Application::step();
    }

    void tapAt(double x, double y) {
        finger(SDL_FINGERDOWN, x, y);
        update();
        finger(SDL_FINGERUP, x, y);
        update();
    }

    // A swipe of `length` pixels from the middle of the screen in a
    // direction (key code), one movement per update, then the finger lifts
    // and the move finishes.
    void swipe(int direction, double length = 60) {
        const double dx = direction == 37 ? -1 : direction == 39 ? 1 : 0;
        const double dy = direction == 38 ? -1 : direction == 40 ? 1 : 0;
        const double x0 = width_ / 2.0, y0 = height_ / 2.0;
        finger(SDL_FINGERDOWN, x0, y0);
        update();
        for (int i = 1; i <= 6; ++i) {
            finger(SDL_FINGERMOTION, x0 + dx * length * i / 6, y0 + dy * length * i / 6);
            update();
        }
        finger(SDL_FINGERUP, x0 + dx * length, y0 + dy * length);
        update(25);
    }

    int width_ = 0, height_ = 0;
};

TEST_F(TouchWindow, DragTapSolveByFingerReturnAndResumeMidLevel) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    // A window smaller than the first group, so the map scrolls both ways.
    writeStore({{"windowed", true}});
    openWindow(280, 200);
    main = &startGame({"touch=1"}, 280, 200);
    advance(20);
    if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
    // A tablet's game fills its screen; this one goes back into its small
    // window, so the map is larger than the screen.
    stage->setDisplayState("normal");
    update(200);
    ASSERT_EQ(stage->stageWidth(), 280);
    ASSERT_TRUE(G::isMobile && G::touchInput);
    // Start, on the title screen, opens the touch map.
    tapAt(140, 190); // a first tap hurries the title's intro
    update(120);
    tapAt(140, 80);
    update(80);
    LevelSelect& map = touchMap();
    ASSERT_LT(map.minCamX, map.maxCamX);

    // Drag the map by a finger held beside the levels.
    const double x0 = map.sprite->x(), y0 = map.sprite->y();
    finger(SDL_FINGERDOWN, 270, 190);
    update();
    finger(SDL_FINGERMOTION, 250, 180);
    update();
    finger(SDL_FINGERMOTION, 240, 175);
    update();
    EXPECT_NE(map.sprite->x(), x0) << "the map follows the finger";
    EXPECT_NE(map.sprite->y(), y0);
    finger(SDL_FINGERUP, 240, 175);
    update(60);

    // Tap the start level: the zoom, then the level.
    const platform::Point start = centreOf(1);
    ASSERT_GT(start.x, 0);
    ASSERT_LT(start.x, 280);
    tapAt(start.x, start.y);
    update(30);
    auto* level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->id, 1);
    EXPECT_EQ(G::so->data["currentScreen"], 1);

    // Solve it by swipes (the shortest solution: up, right, right, left,
    // left, left).
    for (int d : {38, 39, 39, 37, 37, 37}) swipe(d);
    ASSERT_TRUE(level->completed) << "moves made: " << level->undoDirections().size();
    update(120); // the results come in
    ASSERT_TRUE(level->results);
    tapAt(140, 100); // a tap leaves the results
    update(2);
    ASSERT_EQ(&touchMap(), &map) << "back on the kept map";
    EXPECT_FALSE(touchButton(2)->active);
    update(26);
    EXPECT_TRUE(touchButton(2)->active) << "the neighbour flips open";
    update(20);
    EXPECT_NEAR(touchButton(2)->bitmap->scaleY(), 1, 1e-9);

    // Into level 2, two moves, and the program closes.
    const platform::Point second = centreOf(2);
    tapAt(second.x, second.y);
    update(30);
    level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_TRUE(level);
    ASSERT_EQ(level->id, 2);
    std::vector<std::pair<double, double>> before;
    const size_t atoms = level->atoms.size();
    int made = 0;
    for (int d : {37, 38, 39, 40}) {
        const size_t had = level->undoDirections().size();
        swipe(d);
        if (level->undoDirections().size() > had && ++made == 2) break;
    }
    ASSERT_EQ(made, 2);
    for (const auto& a : level->atoms) before.emplace_back(a->x, a->y);
    G::commitSave();
    const nlohmann::json store = readStore();
    EXPECT_EQ(store["savedUndoStack"].size(), 2u);

    restart(store);
    level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_TRUE(level) << "the new run resumes the level";
    EXPECT_EQ(level->id, 2);
    ASSERT_EQ(level->atoms.size(), atoms);
    for (size_t i = 0; i < atoms; ++i) {
        EXPECT_EQ(level->atoms[i]->x, before[i].first);
        EXPECT_EQ(level->atoms[i]->y, before[i].second);
    }
    EXPECT_EQ(level->undoDirections().size(), 2u) << "with its undo history";
}

} // namespace

namespace {

// Pictures for a person to look at: the map, a level with its touch
// controls and the results view, at two window sizes.
TEST_F(TouchWindow, MapLevelAndResultsScreenshots) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        closeWindow();
        TouchTest::TearDown();
        TouchTest::SetUp();
        // Some progress, so the map shows two groups and a door arrow.
        writeStore({{"windowed", true}, {"currentScreen", "levelselect"}});
        openWindow(w, h);
        main = &startGame({"touch=1"}, w, h);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        stage->setDisplayState("normal");
        for (int i = 1; i <= 12; ++i) complete(i);
        LevelSelect::instance = nullptr;
        FP::set_world(LevelSelect::create());
        update(200);
        const std::string prefix = std::string(out) + "/touch-" + std::to_string(w) + "x" + std::to_string(h) + "-";
        auto shoot = [&](const std::string& name) {
            platform::Application::step(true);
            EXPECT_TRUE(platform::Application::saveScreenshot(prefix + name + ".png"));
        };
        shoot("map");

        const platform::Point start = centreOf(1);
        tapAt(start.x, start.y);
        update(60);
        auto* level = dynamic_cast<Level*>(FP::get_world().get());
        ASSERT_TRUE(level);
        swipe(38);
        shoot("level");
        for (int d : {39, 39, 37, 37, 37}) swipe(d);
        update(150);
        shoot("results");
    }
}

} // namespace
