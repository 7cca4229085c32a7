#pragma once

// A running game started as on a tablet (the "touch" launch parameter),
// with the touch level map and a synthetic finger (the mouse) to drive it.

#include <string>

#include "levelselect/LevelSelect.h"
#include "levelselect/levelselect_fixture.h"
#include "menus/Button.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/MouseEvent.h"
#include "platform/Sprite.h"
#include "platform/Time.h"

namespace touchtest {

using net::reruveruz::FP;

class TouchTest : public maptest::MapTest {
protected:
    void SetUp() override {
        maptest::MapTest::SetUp();
        resetTouchStatics();
    }

    void TearDown() override {
        resetTouchStatics();
        maptest::MapTest::TearDown();
    }

    static void resetTouchStatics() {
        LevelSelect::instance = nullptr;
        Button::lastPressed = nullptr;
        MainMenu::mainMenu = nullptr;
        MainMenu::firstTime = true;
    }

    // The game on this pack in a window of this size, started on the map
    // (the store says the map was the last screen).
    LevelSelect& startTouch(const std::string& pack, int width = 970, int height = 600,
                            nlohmann::json store = nlohmann::json::object()) {
        writeAsset("levels/all.lvls", pack);
        store["windowed"] = true;
        if (!store.contains("currentScreen")) store["currentScreen"] = "levelselect";
        writeStore(store);
        main = &startGame({"touch=1"}, width, height);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        // The arrival grows the map in, one ring of levels per 10 updates.
        update(60);
        return touchMap();
    }

    LevelSelect& touchMap() {
        auto* map = dynamic_cast<LevelSelect*>(FP::get_world().get());
        if (!map) throw std::runtime_error("the current world is not the touch map");
        return *map;
    }

    std::shared_ptr<LevelButton> touchButton(int level) {
        auto b = touchMap().button(level);
        if (!b) throw std::runtime_error("no button for level " + std::to_string(level));
        return b;
    }

    // The finger: each call is one event; the next update sees it.
    void fingerDown(double x, double y) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, false);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, x, y, true);
    }
    void fingerMove(double x, double y) { stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, true); }
    void fingerUp(double x, double y) { stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, x, y, false); }

    // A tap: down for one update, up before the next.
    void fingerTap(double x, double y) {
        fingerDown(x, y);
        update();
        fingerUp(x, y);
        update();
    }

    // The screen position of the centre of a level's button.
    platform::Point centreOf(int level) {
        auto b = touchButton(level);
        const double s = touchMap().buttonSize;
        return {b->bitmap->x() + s / 2 + touchMap().sprite->x(), b->bitmap->y() + s / 2 + touchMap().sprite->y()};
    }
};

// A long first group: `count` levels in one row, group A, start level 1.
inline std::string longRow(int count, int rows = 1) {
    std::vector<std::string> levels;
    std::vector<std::vector<int>> layout(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(count), 0));
    std::vector<int> numbers;
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < count; ++c) {
            levels.push_back(maptest::walkLevel(1 + n % 5, n / 5 % 8));
            layout[static_cast<size_t>(r)][static_cast<size_t>(c)] = ++n;
            numbers.push_back(n);
        }
    return maptest::mapPack(levels, layout, 1, 0, "", {{"A", "FCCD56", "FFF5DD", numbers}});
}

} // namespace touchtest
