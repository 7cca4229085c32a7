/*
 * Runs the game on a test stage and checks how it answers the platform: shortcut keys, focus
 * changes, resizes and the back action. Events are dispatched on the stage by hand, and the
 * results are read from the stage, the engine's static state, the current world and the store. A
 * test starts the game before it dispatches anything, and a store the game should start from is
 * written before that. Where a screen changes, the test advances the game before it looks at the
 * new world.
 */
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "menus/MainMenu.h"
#include "puzzle/Level.h"

#include "engine/graphics/Image.h"
#include "engine/utils/Input.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Event.h"
#include "platform/KeyboardEvent.h"
#include "platform/TextField.h"

using namespace shelltest;
using net::reruveruz::FP;
using net::reruveruz::utils::Input;

namespace {

class MainObject : public ShellTest {
protected:
    // Sends only the key-down, so the key counts as held until release() is called with the same
    // code.
    void press(int keyCode, bool ctrl = false, bool alt = false) {
        stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, keyCode, 0, ctrl, alt);
    }
    void release(int keyCode) { stage->dispatchKey(platform::KeyboardEvent::KEY_UP, keyCode, 0); }
};

TEST_F(MainObject, FullScreenKeysToggleTheWindowAndNeverReachTheGame) {
    startGame();
    EXPECT_EQ(stage->displayState(), "fullScreenInteractive") << "full screen unless a window was chosen";
    EXPECT_EQ(FP::width, stage->stageWidth()) << "the game fills the stage it got";
    EXPECT_TRUE(G::focused);

    struct Key {
        const char* name;
        int code;
        bool ctrl, alt;
    };
    // The two presses in a pass undo each other, so each key starts from full screen and the loop
    // ends there too, which the check after it relies on.
    for (const Key& key : {Key{"F11", 122, false, false}, Key{"Ctrl+F", 70, true, false},
                           Key{"Alt+Enter", 13, false, true}}) {
        SCOPED_TRACE(key.name);
        press(key.code, key.ctrl, key.alt);
        EXPECT_EQ(stage->displayState(), "normal");
        EXPECT_EQ(readStore()["windowed"], true) << "the choice is on disk at once";
        // Asked while the key is still down; after the release a false would prove nothing.
        EXPECT_FALSE(Input::check(key.code)) << "the engine never saw the key";
        release(key.code);
        press(key.code, key.ctrl, key.alt);
        EXPECT_EQ(stage->displayState(), "fullScreenInteractive");
        EXPECT_EQ(readStore()["windowed"], false);
        release(key.code);
    }
    // The same code as Ctrl+F, 70, so only the modifier decides whether the shell or the game gets
    // it.
    press(70); // F alone is the game's
    EXPECT_EQ(stage->displayState(), "fullScreenInteractive");
    EXPECT_TRUE(Input::check(70));
}

TEST_F(MainObject, AWindowChosenBeforeStartsAsAWindowOfTheStageSize) {
    writeStore({{"windowed", true}});
    startGame({}, 800, 500);
    EXPECT_EQ(stage->displayState(), "normal");
    EXPECT_EQ(FP::width, 800);
    EXPECT_EQ(FP::height, 500);
    // The button size depends on the stage: 73 at 800 by 500 here, 67 at 1280 by 720 in the resize
    // test.
    EXPECT_EQ(G::LEVEL_BUTTON_SIZE, 73);
}

TEST_F(MainObject, LosingFocusWritesTheStoreEveryTime) {
    startGame();
    advance(20);
    // Changed in memory only, so finding it on disk shows that losing focus wrote it. The 1 reads
    // back as true.
    G::saveData->completed["first"] = 1;
    stage->dispatchStageEvent(platform::Event::DEACTIVATE);
    EXPECT_FALSE(G::focused);
    EXPECT_EQ(readStore()["saveFiles"][0]["completed"]["first"], true);

    // Already unfocused: written all the same.
    G::saveData->completed["second"] = 1;
    // No activation came between, so a handler that skips an unfocused game would leave "second"
    // off the disk.
    stage->dispatchStageEvent(platform::Event::DEACTIVATE);
    EXPECT_EQ(readStore()["saveFiles"][0]["completed"]["second"], true);

    // Back in focus: the keys held while away are forgotten.
    press(37);
    // Makes sure the key was held; with no key-up sent, only the activation can clear it.
    ASSERT_TRUE(Input::check(37));
    stage->dispatchStageEvent(platform::Event::ACTIVATE);
    EXPECT_TRUE(G::focused);
    EXPECT_FALSE(Input::check(37));
}

TEST_F(MainObject, BackLeavesEveryScreenButTheTitle) {
    startGame();
    advance(20);
    // Keeping this pointer keeps the first title alive, so a new title can't reuse its address and
    // pass for it.
    auto title = FP::get_world();
    EXPECT_FALSE(Main::back());
    advance(20);
    EXPECT_EQ(FP::get_world(), title);

    // A level goes back to the campaign map, the map to a new title screen.
    FP::set_world(std::make_shared<Level>(nullptr, 1));
    advance(20);
    EXPECT_TRUE(Main::back());
    advance(20);
    EXPECT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "the campaign map";
    EXPECT_TRUE(Main::back());
    advance(1000); // the map plays its return, then fades out
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "a new title screen";
    EXPECT_NE(FP::get_world(), title);

    // Any other screen is replaced by the title at once.
    FP::set_world(std::make_shared<Editor>());
    advance(20);
    EXPECT_TRUE(Main::back());
    advance(20);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get()));
}

// A level draws with display objects of its own and the screen's buffer is
// hidden meanwhile: what its entities would draw through the engine (the
// buttons of a level tried out) is not drawn into it every frame, and it is
// there again for the screens after the level.
TEST_F(MainObject, ALevelDrawsNothingIntoTheHiddenScreenBuffer) {
    startGame();
    advance(20);
    auto level = std::make_shared<Level>(nullptr, 1);
    FP::set_world(level);
    // An opaque image gives the level something to draw; without it an empty buffer would prove
    // nothing.
    level->addGraphic(std::make_shared<net::reruveruz::graphics::Image>(
        std::make_shared<platform::BitmapData>(40, 40, false, 0xFF204080)));
    advance(30);
    const auto buffer = FP::buffer;
    ASSERT_TRUE(buffer);
    // Counts samples whose alpha byte isn't zero, at every second pixel both ways. The 40 by 40
    // image drawn whole would give 20 * 20 = 400.
    int drawn = 0;
    for (int y = 0; y < buffer->height(); y += 2)
        for (int x = 0; x < buffer->width(); x += 2) drawn += (buffer->getPixel32(x, y) >> 24) != 0;
    EXPECT_EQ(drawn, 0) << "drawn into though nobody sees it";
    EXPECT_EQ(FP::buffer, buffer);
}

TEST_F(MainObject, AResizeOnTheCampaignMapBuildsItAnewForTheNewSize) {
    startGame();
    advance(20);
    FP::set_world(std::make_shared<Menu>());
    advance(20);
    auto before = FP::get_world();
    // The size is set before the event, so the handler finds the new one.
    stage->setSize(1280, 720);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    advance(40);
    auto* map = dynamic_cast<Menu*>(FP::get_world().get());
    ASSERT_TRUE(map);
    EXPECT_NE(FP::get_world(), before);
    EXPECT_GT(map->levelPack->footer, 600) << "laid out for the new height";
    EXPECT_LT(map->levelPack->footer, 720);
}

TEST_F(MainObject, AResizeRefitsTheGameAndThePointerStaysHidden) {
    Main& main = startGame();
    // Switched on before the resize, so that both objects exist to be moved.
    Main::toggleFPSCounter();
    ASSERT_TRUE(Main::fpsIndicator && Main::fpsCounter);
    advance(20);
    EXPECT_EQ(Input::mouseCursor, std::optional<std::string>("hide"));

    stage->setSize(1280, 720);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    // Nothing is advanced after the event, so the refit must happen while it is dispatched.
    EXPECT_EQ(FP::width, 1280);
    EXPECT_EQ(FP::height, 720);
    EXPECT_DOUBLE_EQ(main.background->width(), 1280);
    EXPECT_EQ(G::LEVEL_BUTTON_SIZE, 67);
    // Left edge plus width must meet the stage's right edge: an object 20 wide would sit at 1260.
    EXPECT_DOUBLE_EQ(Main::fpsIndicator->x() + Main::fpsIndicator->width(), 1280) << "kept at the right edge";
    EXPECT_DOUBLE_EQ(Main::fpsCounter->x() + Main::fpsCounter->width(), 1280);

    Main::toggleFPSCounter();
    EXPECT_FALSE(Main::fpsIndicator->visible());
    EXPECT_FALSE(Main::fpsCounter) << "the text goes, the square only hides";
}

} // namespace
