/*
 * Drives the title screen update by update: the timing of its intro, the stack of lists, leaving
 * and quitting, hotkeys, layout and the notification. Most tests start a screen, run its intro to
 * the end and then send key taps, letting fades settle before looking at the list or world that is
 * current. Modes such as trade show, developer and waiting rebinding are static flags set by hand.
 * One test runs the whole program in a child process instead, since it checks the exit code.
 */
#include "menus/menu_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include <cmath>

#include "levelselect/Menu.h"
#include "levelselect/ResultsScreen.h"
#include "menus/ProgressMenu.h"
#include "platform/Application.h"
#include "platform/Event.h"
#include "puzzle/Level.h"
#include "shell/Gamepad.h"
#include "support/WholeProgram.h"

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// Lets tests name intro frames by absolute number: startIntro sets the count to 0 and toFrame runs
// only the updates still missing. Frames must therefore be asked for in ascending order, and a
// plain update() in between is not counted.
class TitleScreen : public MenuTest {
protected:
    void TearDown() override {
        // The flag is static, so a test that fails while it is set would otherwise hand it on to
        // the next one.
        Gamepad::active = false;
        MenuTest::TearDown();
    }
    // Updates since the one that started the intro.
    void toFrame(int frame) {
        update(frame - frame_);
        frame_ = frame;
    }
    // The first update with focus starts the intro: frame 0.
    void startIntro() {
        update();
        ASSERT_TRUE(menu().startedTween);
        frame_ = 0;
    }
    int frame_ = 0;
};

TEST_F(TitleScreen, TheFirstIntroFadesTheTitleInSlidesItUpThenStaggersTheList) {
    firstMenu(false);
    ASSERT_TRUE(MainMenu::firstTime);
    update(5);
    EXPECT_FALSE(menu().startedTween) << "nothing until the window has focus";
    EXPECT_EQ(menu().title->alpha(), 0);
    G::focused = true;
    startIntro();

    // The title rests with its centre 120 below the top of the layout square and starts with its
    // centre in the middle of it.
    const double restY = 120 - menu().title->height() / 2;
    const double middleY = (G::LAYOUT_SIZE - menu().title->height()) / 2;
    const auto& rows = menu().options->items;
    ASSERT_EQ(rows.size(), 4u) << "start, settings, about, quit";
    const int step = 23; // ceil(90 / 4)

    // Each pair of frames brackets a start or an end. The fade waits 30 frames, so frame 30 still
    // shows 0 and frame 31 is the first to show anything; it is complete at 150, and only then
    // does the slide begin, ending at 240.
    toFrame(30);
    EXPECT_EQ(menu().title->alpha(), 0);
    toFrame(31);
    EXPECT_GT(menu().title->alpha(), 0);
    toFrame(149);
    EXPECT_LT(menu().title->alpha(), 1);
    EXPECT_DOUBLE_EQ(menu().title->y(), middleY);
    toFrame(150);
    EXPECT_EQ(menu().title->alpha(), 1);
    toFrame(200);
    EXPECT_GT(menu().title->y(), restY);
    EXPECT_LT(menu().title->y(), middleY);
    toFrame(239);
    EXPECT_GT(menu().title->y(), restY);
    toFrame(240);
    EXPECT_NEAR(menu().title->y(), restY, 1e-9);

    // The list follows 30 frames after the slide ends, and input opens with its first row rather
    // than its last.
    toFrame(269);
    EXPECT_FALSE(menu().endedTween);
    toFrame(270);
    EXPECT_EQ(rows[0]->alpha(), 0);
    EXPECT_TRUE(menu().endedTween) << "the list takes input from here";
    EXPECT_FALSE(MainMenu::firstTime);
    toFrame(271);
    EXPECT_GT(rows[0]->alpha(), 0);
    // Row 1 starts one step later, at 270 + 23 = 293. By 316 row 0 is fully shown while row 1 is
    // under way.
    toFrame(270 + step);
    EXPECT_EQ(rows[1]->alpha(), 0);
    toFrame(270 + 2 * step);
    EXPECT_EQ(rows[0]->alpha(), 1);
    EXPECT_GT(rows[1]->alpha(), 0);
}

TEST_F(TitleScreen, AtRestNothingOnTheStageChangesUntilTheBarMoves) {
    startMenu();
    finishIntro();
    auto atRest = [&] {
        // The render in the middle clears what the earlier updates left to draw, so needsRender
        // afterwards reports only what the last three updates touched.
        update(200); // every fade and glide done
        stage->render();
        update(3);
        return !stage->needsRender();
    };
    EXPECT_TRUE(atRest()) << "a still title screen touches nothing on show";

    tap(DOWN);
    update();
    EXPECT_TRUE(stage->needsRender()) << "the bar glides";
    EXPECT_TRUE(atRest());
    const auto bar = menu().options->content->graphics().bounds(false);
    EXPECT_DOUBLE_EQ(bar.y, menu().options->buttons[1]->y()) << "drawn where it came to rest";
}

TEST_F(TitleScreen, LaterIntrosAreShortAndAKeyPressRunsThemEightTimesFaster) {
    startMenu();
    finishIntro();
    ASSERT_FALSE(MainMenu::firstTime);

    // A second screen in the same run: firstTime is already false, so it gets the short intro,
    // with the title starting after 1 frame and the list after 16.
    openMenu();
    startIntro();
    toFrame(1);
    EXPECT_EQ(menu().title->alpha(), 0);
    toFrame(2);
    EXPECT_GT(menu().title->alpha(), 0);
    toFrame(16);
    EXPECT_EQ(menu().options->items[0]->alpha(), 0);
    toFrame(17);
    EXPECT_GT(menu().options->items[0]->alpha(), 0);
    toFrame(61);
    EXPECT_EQ(menu().title->alpha(), 1);

    // Speeding up: a key press during the intro.
    openMenu();
    startIntro();
    tap(LEFT);
    EXPECT_EQ(Tween::globalRate, MainMenu::SPEEDUP);
    update(5);
    // 5 updates at 8 times the rate are 40 frames, well into a fade that takes about 60.
    EXPECT_GT(menu().title->alpha(), 0.4) << "40 frames' worth in 5 updates";
    EXPECT_TRUE(menu().endedTween);
    // Input opens with the first row, but the faster rate lasts until the last row has started, so
    // the two are checked one update apart.
    EXPECT_EQ(Tween::globalRate, MainMenu::SPEEDUP);
    update();
    EXPECT_EQ(Tween::globalRate, 1) << "back to normal once the list's last row starts";
}

TEST_F(TitleScreen, SelectDuringTheFirstIntroOnlySpeedsItUpThenStartsTheEntry) {
    // Written before the screen is made, so that the start entry has a level to open.
    writeAsset("levels/all.lvls", shelltest::packText({datatest::plainLevel(1)}));
    firstMenu();
    startIntro();
    tap(SELECT);
    EXPECT_FALSE(menu().doImmediately) << "the first press of the run only speeds up";
    EXPECT_EQ(Tween::globalRate, MainMenu::SPEEDUP);
    tap(SELECT);
    EXPECT_TRUE(menu().doImmediately);
    // The cap makes a start that never happens fail at the assertion below instead of looping
    // forever.
    for (int i = 0; i < 200 && !dynamic_cast<Level*>(FP::get_world().get()); ++i) update();
    auto* level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_NE(level, nullptr) << "the start entry ran when the intro ended";
    const int start = LevelData::levelPacks[1]->startLevel;
    // A pack without a start level of its own, 0 or less, opens level 1.
    EXPECT_EQ(level->id, start > 0 ? start : 1);
    EXPECT_EQ(Tween::globalRate, 1) << "leaving the title screen ends the speed-up";
}

TEST_F(TitleScreen, ExitOnTheMainListQuitsAfterWritingTheStore) {
    startMenu();
    finishIntro();
    G::so->data["musicVolume"] = 0.125; // changed, not yet written

    // The same press is judged by the device in use, so the flag is set for the undo press alone
    // and cleared before the exit key.
    Gamepad::active = true;
    tap(UNDO);
    EXPECT_FALSE(platform::Application::quitRequested()) << "the pad's undo does not quit";
    Gamepad::active = false;

    tap(EXIT);
    EXPECT_TRUE(platform::Application::quitRequested());
    // Read back from disk, since the value in memory would match even if nothing had been written.
    EXPECT_EQ(readStore()["musicVolume"], 0.125) << "the pending change reached the disk first";
}

TEST_F(TitleScreen, NothingQuitsInTradeShowModeOrWhileARebindingWaits) {
    startMenu();
    finishIntro();
    RebindMenu::s_rebinding = true;
    tap(EXIT);
    EXPECT_FALSE(platform::Application::quitRequested());
    // Cleared again so that the second half shows trade show mode blocking the exit by itself.
    RebindMenu::s_rebinding = false;

    // Set before the new screen is opened, because the shorter main list is made along with it.
    G::expoMode = true;
    openMenu();
    finishIntro();
    ASSERT_EQ(menu().options->buttons.size(), 2u) << "start and continue";
    tap(EXIT);
    EXPECT_FALSE(platform::Application::quitRequested());
}

// In the threadsafe style the child repeats this test from its start, with a store directory of
// its own. The final 0 given to setenv keeps an existing value, so the child goes on using the
// path inherited from the parent, and the parent can read the file afterwards.
TEST_F(TitleScreen, ExitTheProgramEndsWithCodeZero) {
    // The whole program in a child process, on the real clock: the
    // application loop, the loading screen, Main, the title screen, and an
    // Escape key.
    // The child runs this test again from the start in a new process; the
    // store it writes is this process's, named through the environment.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ::setenv("QUORVANE_MENU_QUIT_STORE", storeDir.c_str(), 0);
    const std::string storeFile = (storeDir / "quorvane.json").string();
    EXPECT_EXIT(
        {
            const int code = testsupport::runWholeProgram(dir, "QUORVANE_MENU_QUIT_STORE", {}, [](platform::Stage& s) {
                static int frames = 0;
                // The callback runs once per frame, so the count is static. After 600 frames it
                // quits with code 3, which fails the expected exit code instead of letting the
                // child hang.
                if (++frames > 600)
                    platform::Application::quit(3); // never reached the title screen
                if (!dynamic_cast<Main*>(FP::engine))
                    return;
                if (!dynamic_cast<MainMenu*>(FP::get_world().get())) {
                    // A world that has been asked for becomes current later; without this check
                    // each frame until then would ask for yet another title screen.
                    if (!FP::_goto)
                        FP::set_world(std::make_shared<MainMenu>());
                    return;
                }
                G::so->data["sfxVolume"] = 0.375; // not yet written
                // Sent again on every frame the title screen is up, so it does not matter on which
                // of them the screen starts to take input.
                s.dispatchKey(platform::KeyboardEvent::KEY_DOWN, EXIT, 0);
            });
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("QUORVANE_MENU_QUIT_STORE");
    // The child shares no memory with this process, so the file is the only evidence of what it
    // saved.
    ASSERT_TRUE(fs::exists(storeFile));
    EXPECT_EQ(readStore()["sfxVolume"], 0.375);
}

TEST_F(TitleScreen, ListsArePushedAndQuickBackPressesPopThemTogether) {
    startMenu();
    finishIntro();
    auto mainList = menu().options;
    tap(DOWN);
    tap(SELECT); // settings
    settle();
    auto settings = menu().options;
    ASSERT_NE(std::dynamic_pointer_cast<SettingsMenu>(settings), nullptr);
    // The stack holds the lists below the current one, never the current one itself, and only the
    // current list is attached to the screen.
    EXPECT_EQ(menu().stack, std::vector<std::shared_ptr<MenuOptions>>({mainList}));
    EXPECT_EQ(settings->content->parent(), menu().content.get());
    EXPECT_EQ(mainList->content->parent(), nullptr);

    auto deeper = listOf(2);
    show(deeper);
    settle();
    // Moved off the first row so that the reset on closing can be seen below.
    deeper->selected = 1;

    // Three requests with two lists below: both are popped at once, the
    // third is dropped.
    tap(EXIT);
    tap(EXIT);
    tap(EXIT);
    // The presses are only counted while the list fades out. When the fade ends, 3 requests meet a
    // stack of 2, so both lists are popped and the count returns to 0.
    EXPECT_EQ(menu().goingBack, 3);
    settle();
    EXPECT_EQ(menu().options, mainList);
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_EQ(menu().goingBack, 0);
    EXPECT_EQ(deeper->selected, 0) << "a closed list starts on its first row next time";
    EXPECT_EQ(mainList->content->parent(), menu().content.get());
    EXPECT_EQ(deeper->content->parent(), nullptr);
    EXPECT_EQ(settings->content->parent(), nullptr);

    // Only closed lists go back to their first row; the main list was revealed, not closed, and
    // keeps its place.
    tap(SELECT); // the main list is still on its settings row
    settle();
    EXPECT_EQ(menu().options, settings) << "the same settings list every time";
}

TEST_F(TitleScreen, ExitDuringAFadeCancelsOrRedirectsTheSwitch) {
    startMenu();
    finishIntro();
    auto mainList = menu().options;
    menu().fadeOut(listOf(3));
    // Two updates put the exit press inside the fade, after the switch was asked for and before it
    // takes place.
    update(2);
    tap(EXIT);
    settle();
    EXPECT_EQ(menu().options, mainList) << "the list switch was cancelled";
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_EQ(mainList->content->parent(), menu().content.get()) << "and the list stays shown";
    update(40);
    EXPECT_EQ(mainList->items[0]->alpha(), 1);

    // This time the fade leads out of the title screen, so exit changes where it goes instead of
    // cancelling it. Holding the old screen keeps its address from being reused by the new one.
    auto before = menuPtr;
    tap(SELECT); // start
    update(2);
    tap(EXIT);
    for (int i = 0; i < 60 && FP::get_world() == before; ++i) update();
    auto* fresh = dynamic_cast<MainMenu*>(FP::get_world().get());
    ASSERT_NE(fresh, nullptr) << "a fresh title screen instead of the game";
    EXPECT_NE(fresh, before.get());
}

TEST_F(TitleScreen, HotkeysAreInertWhileARebindingWaits) {
    startMenu();
    finishIntro();
    auto list = menu().options;
    // T ends the title screen's update: the list does not see the press
    // of the same update.
    press(84);
    tap(DOWN);
    release(84);
    EXPECT_EQ(list->selected, 0);
    auto* facts = dynamic_cast<ResultsScreen*>(FP::get_world().get());
    ASSERT_TRUE(facts) << "T opens the fact viewer";
    EXPECT_EQ(facts->level, nullptr);
    FP::set_world(menuPtr);
    update();

    // With T ignored the update runs on to the list, so the same key sequence now moves the
    // selection.
    RebindMenu::s_rebinding = true;
    press(84);
    tap(DOWN);
    release(84);
    EXPECT_EQ(list->selected, 1) << "the key went to the list";
}

TEST_F(TitleScreen, DeveloperKeysOpenTheEditorAndThePackArranger) {
    startMenu();
    finishIntro();
    int editorOpened = 0;
    // The hook is static and this one counts calls through a reference to a local, so it has to be
    // cleared before the test returns.
    Level::openEditor = [&](const std::shared_ptr<LevelData>&) { ++editorOpened; };
    tap(69); // E
    EXPECT_EQ(editorOpened, 0) << "developer builds only";
    tap(9); // Tab
    EXPECT_EQ(FP::get_world(), menuPtr);
    EXPECT_FALSE(Menu::editing);

    G::devMode = true;
    tap(69);
    EXPECT_EQ(editorOpened, 1);
    tap(9);
    update();
    EXPECT_NE(dynamic_cast<Menu*>(FP::get_world().get()), nullptr) << "the campaign map";
    EXPECT_TRUE(Menu::editing) << "in its arrangement mode";
    EXPECT_TRUE(Menu::hasEdited);

    Level::openEditor = nullptr;
    Menu::editing = Menu::hasEdited = false;
}

TEST_F(TitleScreen, ARevealedProgressListIsBuiltAgain) {
    startMenu();
    finishIntro();
    auto progress = std::make_shared<ProgressMenu>();
    show(progress);
    settle();
    show(listOf(2));
    settle();
    tap(EXIT);
    settle();
    ASSERT_EQ(menu().stack.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<ProgressMenu>(menu().options), nullptr);
    // `progress` still holds the first list, so a new one cannot share its address and the
    // comparison is sound.
    EXPECT_NE(menu().options, progress) << "a new one, describing the slot as it is now";
    EXPECT_EQ(menu().options->content->parent(), menu().content.get());
    EXPECT_EQ(progress->content->parent(), nullptr);
}

TEST_F(TitleScreen, TheLanguageRestartOpensOnTheSettingsLanguageRow) {
    startMenu("language");
    auto settings = std::dynamic_pointer_cast<SettingsMenu>(menu().options);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->selected, 2);
    // The bar starts on the row instead of gliding to it, and the main list is already on the
    // stack, so exit has somewhere to go.
    EXPECT_DOUBLE_EQ(settings->highlight, 2);
    ASSERT_EQ(menu().stack.size(), 1u);
    finishIntro();
    EXPECT_DOUBLE_EQ(settings->highlight, 2) << "kept by the layout";
    tap(EXIT);
    settle();
    EXPECT_NE(menu().options, settings);
    EXPECT_TRUE(menu().stack.empty()) << "exit returns to the main list";
}

TEST_F(TitleScreen, TheSquareIsScaledAndCentredAndATallWindowLiftsTheTitle) {
    startMenu(std::nullopt, 970, 600);
    update();
    // The square's side is the window's shorter one: 600 gives scale 1, and the 370 left over in
    // width is split into 185 on each side.
    EXPECT_DOUBLE_EQ(menu().content->scaleX(), 1);
    EXPECT_DOUBLE_EQ(menu().content->x(), 185);
    EXPECT_DOUBLE_EQ(menu().titleOffset->y(), 0);

    FP::resize(600, 1000);
    update();
    // Now the height has 400 to spare, half of it above the square; the title goes up by a further
    // 0.2 * 400 = 80.
    EXPECT_DOUBLE_EQ(menu().content->y(), 200);
    EXPECT_DOUBLE_EQ(menu().title->scaleX(), 0.9);
    EXPECT_DOUBLE_EQ(menu().titleOffset->y(), -0.2 * 400) << "lifted by 0.2 of the extra height";
    EXPECT_NEAR(menu().title->x(), (G::LAYOUT_SIZE - menu().title->width()) / 2, 1e-9);

    FP::resize(1920, 1080);
    update();
    // 1080 / 600 = 1.8, with (1920 - 1080) / 2 = 420 on each side.
    EXPECT_DOUBLE_EQ(menu().content->scaleX(), 1.8);
    EXPECT_DOUBLE_EQ(menu().content->x(), (1920 - 1080) / 2.0);
}

TEST_F(TitleScreen, TheNotificationShowsBetweenTitleAndListThenGoes) {
    startMenu();
    finishIntro();
    show(listOf(2));
    settle();
    menu().hackMessage = "Progress deleted";
    tap(EXIT);
    // The closing step ends with the notification.
    std::shared_ptr<platform::DisplayObject> note;
    // Looks after each update, so the note is caught on the update that adds it and the frame
    // counts below start from there.
    for (int i = 0; i < 60 && !note; ++i) {
        update();
        for (const auto& child : menu().content->children())
            if (auto* text = dynamic_cast<platform::TextField*>(child.get()); text && text->text() == "Progress deleted")
                note = child;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(menu().hackMessage);
    const double titleBottom = menu().title->y() + menu().title->height();
    EXPECT_NEAR(note->y() + note->height() / 2, (titleBottom + menu().options->items[0]->y()) / 2, 1e-9);
    EXPECT_EQ(note->alpha(), 0);
    // Counted from its appearance: hidden up to frame 10, visible from 11, full at 30, fading by
    // 70 and removed by 100.
    update(10);
    EXPECT_EQ(note->alpha(), 0);
    update();
    EXPECT_GT(note->alpha(), 0);
    update(19);
    EXPECT_EQ(note->alpha(), 1);
    update(40);
    EXPECT_LT(note->alpha(), 1);
    update(30);
    EXPECT_EQ(note->parent(), nullptr) << "gone after 100 frames";
}

} // namespace
