#pragma once

// A running game started as on a tablet (the "touch" launch parameter),
// with the touch level map and a synthetic finger (the mouse) to drive it.

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "levelselect/LevelSelect.h"
#include "levelselect/levelselect_fixture.h"
#include "widgets/Button.h"
#include "menus/MainMenu.h"
#include "platform/Application.h"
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

// The game as a player on a tablet meets it: a real window on the display,
// started with `touch` and driven by finger events alone, which go through
// the window system's event queue like real ones.
class FingerWindow : public TouchTest {
protected:
    void TearDown() override {
        closeWindow();
        TouchTest::TearDown();
    }

    // With `shipped`, the game reads the assets built beside the tests (the
    // shipped campaign); otherwise the test's own asset folder.
    void openWindow(int width, int height, bool shipped = true) {
        if (shipped) {
            useShippedAssets();
        }
        stage = testsupport::openWindow({.width = width, .height = height});
        // The display is shared with the tests running beside this one: a
        // window of theirs opening takes the focus from this one at any
        // moment, and a game on a tablet that loses it stops updating and
        // drawing. The game on a tablet has the focus all along, so the
        // window system's word that it went is kept out until the window
        // closes (what is queued already goes too).
        SDL_SetEventFilter(
            [](void*, SDL_Event* e) -> int {
                return !(e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_LOST);
            },
            nullptr);
        width_ = width;
        height_ = height;
    }

    void closeWindow() {
        // A test that stopped with a finger down lifts it.
        if (stage) finger(SDL_FINGERUP, 0, 0);
        SDL_SetEventFilter(nullptr, nullptr);
        testsupport::closeWindow(stage);
    }

    // The game started as on a tablet in the open window, focused, in its
    // window rather than full screen.
    void startTouch(const std::vector<std::string>& arguments = {"touch=1"}) {
        main = &startGame(arguments, width_, height_);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        stage->setDisplayState("normal");
        mainRunsMyInput = true;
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
