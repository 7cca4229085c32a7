#include <cstdlib>

#include <nlohmann/json.hpp>

#include "levelselect/touch_fixture.h"
#include "platform/SharedObject.h"
#include "shell/Settings.h"

using namespace touchtest;

namespace {

class TouchWindow : public FingerWindow {
protected:
    // A new run on the same store, in a new window.
    void restart(const nlohmann::json& store) {
        closeWindow();
        TouchTest::TearDown();
        TouchTest::SetUp();
        writeStore(store);
        openWindow(width_, height_);
        startTouch();
        update(10);
    }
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
