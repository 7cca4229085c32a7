#pragma once

// A running game (loading screen, Main, virtual clock) with the title screen
// as the current world, the real language table, and keys to drive it.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "shell/ShellTestSupport.h"
#include "data/LevelData.h"
#include "engine/Tween.h"
#include "menus/MainMenu.h"
#include "menus/MenuOptions.h"
#include "menus/RebindMenu.h"
#include "menus/SettingsMenu.h"
#include "menus/SettingsSlider.h"
#include "platform/KeyboardEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/MyInput.h"

namespace menutest {

using net::reruveruz::FP;
using net::reruveruz::Tween;

// Key codes of the default bindings.
constexpr int LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, UNDO = 90, SELECT = 32, EXIT = 27;

// A row of a known size that is neither text nor slider.
inline std::shared_ptr<platform::Sprite> box(double width, double height) {
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->graphics().beginFill(0x000000);
    sprite->graphics().drawRect(0, 0, width, height);
    sprite->graphics().endFill();
    return sprite;
}

class MenuTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped table, so the rows carry their real texts.
        copyShippedAsset("text/language.txt");
        // A window of the stage's size, so the layout does not depend on
        // the display's.
        writeWindowedStore();
        resetStatics();
    }

    void TearDown() override {
        resetStatics();
        ShellTest::TearDown();
    }

    static void resetStatics() {
        MyInput::reset();
        MainMenu::mainMenu = nullptr;
        MainMenu::firstTime = true;
        RebindMenu::stopRebinding();
        // Opening the application clears a quit request of an earlier test.
        platform::ApplicationConfig config;
        config.headless = true;
        platform::Application::open(config);
        platform::Application::close();
    }

    // The game on a stage of that size, with a new title screen current.
    MainMenu& startMenu(const std::optional<std::string>& mode = std::nullopt, int width = 970, int height = 600) {
        main = &startGame({}, width, height);
        advance(20);
        if (!G::focused)
            stage->dispatchStageEvent(platform::Event::ACTIVATE);
        return openMenu(mode);
    }

    // The title screen the game itself opened, as the first of the run. A
    // title screen of our own would not do: replacing the game's one ends
    // it, and a title screen that was left ends the run's first intro.
    MainMenu& firstMenu(bool focused = true, int width = 970, int height = 600) {
        main = &startGame({}, width, height);
        G::focused = false;
        advance(20);
        menuPtr = std::dynamic_pointer_cast<MainMenu>(FP::get_world());
        if (!menuPtr)
            throw std::runtime_error("the game did not open on its title screen");
        if (focused)
            G::focused = true;
        return *menuPtr;
    }

    MainMenu& openMenu(const std::optional<std::string>& mode = std::nullopt) {
        menuPtr = std::make_shared<MainMenu>(mode);
        FP::set_world(menuPtr);
        update();
        return *menuPtr;
    }

    MainMenu& menu() { return *menuPtr; }

    // A real window of that size for the game, with the real pictures,
    // fonts, texts and campaign beside the test program (for pictures a
    // person looks at).
    void openWindow(int width, int height) {
        useShippedAssets();
        stage = testsupport::openWindow({.width = width, .height = height});
    }

    void closeWindow() {
        testsupport::closeWindow(stage);
    }

    // Exactly one update (and the render after it) on the virtual clock.
    void update(int count = 1) {
        for (int i = 0; i < count; ++i) {
            const int before = main->rendered;
            int guard = 0;
            while (main->rendered == before && guard++ < 100) advance(1);
        }
    }

    // Runs the intro until the current list takes input.
    void finishIntro() {
        for (int guard = 0; !menu().endedTween && guard < 1000; ++guard) update();
        update(40); // the rows' fade-in
    }

    // Opens a list on top of the current one and waits until it shows.
    void show(const std::shared_ptr<MenuOptions>& list) {
        menu().fadeOut(list);
        for (int guard = 0; menu().options != list && guard < 200; ++guard) update();
    }

    // Updates until no list is fading out and no switch is pending.
    void settle() {
        for (int guard = 0; guard < 200 && (menu().options->busy || menu().nextMenu); ++guard) update();
        update();
    }

    void press(int key) { stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, key, 0); }
    void release(int key) { stage->dispatchKey(platform::KeyboardEvent::KEY_UP, key, 0); }
    // A press seen by one update, released before the next.
    void tap(int key) {
        press(key);
        update();
        release(key);
    }

    // A plain list of selectable rows "0", "1", ...
    static std::shared_ptr<MenuOptions> listOf(int rows) {
        auto list = std::make_shared<MenuOptions>();
        for (int i = 0; i < rows; ++i) list->addOption(std::to_string(i), [] {});
        return list;
    }

    Main* main = nullptr;
    std::shared_ptr<MainMenu> menuPtr;
};

} // namespace menutest
