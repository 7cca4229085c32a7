// Trade-show mode in the shell: the first world, the captions, the idle
// timer with its warning, and the staff's exit key.
#include "shell/expo_fixture.h"

#include <cstdlib>

#include "engine/utils/Input.h"
#include "levelselect/Menu.h"
#include "platform/MouseEvent.h"
#include "puzzle/LevelResults.h"
#include "support/WholeProgram.h"

using namespace expotest;
using net::reruveruz::utils::Input;

namespace {

TEST_F(ExpoTest, TheLaunchParameterStartsTheAttractModeUnderTwoCaptionLines) {
    Main& m = startExpo();
    EXPECT_TRUE(G::expoMode);
    ASSERT_NE(attract(), nullptr) << "the first world";

    // The top layer sits above the game's two layers and holds the
    // address with "Available now:" just above it, in the bottom-right corner.
    ASSERT_TRUE(Main::alwaysOver);
    EXPECT_EQ(m.getChildIndex(Main::alwaysOver.get()), m.getChildIndex(G::overlay.get()) + 1);
    ASSERT_EQ(Main::alwaysOver->numChildren(), 2);
    auto address = Main::alwaysOver->getChildAt(0);
    auto available = Main::alwaysOver->getChildAt(1);
    const int margin = 5; // ceil(5 × 600 / 600)
    EXPECT_NEAR(address->x() + address->width(), 970 - margin, 1);
    EXPECT_NEAR(address->y() + address->height(), 600 - margin, 1);
    EXPECT_NEAR(available->x() + available->width(), 970 - margin, 1);
    EXPECT_NEAR(available->y() + available->height(), address->y() + margin, 1) << "overlapping the address by m";
    EXPECT_GT(address->width(), available->width());

    // A resize lays them out again in the corner, at the new size's scale.
    const double width = address->width();
    stage->setSize(1280, 720);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    update();
    ASSERT_EQ(Main::alwaysOver->numChildren(), 2);
    address = Main::alwaysOver->getChildAt(0);
    available = Main::alwaysOver->getChildAt(1);
    const int wider = 6; // ceil(5 × 720 / 600)
    EXPECT_NEAR(address->x() + address->width(), 1280 - wider, 1);
    EXPECT_NEAR(address->y() + address->height(), 720 - wider, 1);
    EXPECT_NEAR(available->y() + available->height(), address->y() + wider, 1);
    EXPECT_NEAR(address->width(), 1.2 * width, 0.05 * width);
}

TEST_F(ExpoTest, WithoutTheParameterNothingOfTradeShowModeExists) {
    Main& m = startGame();
    main = &m;
    advance(20);
    EXPECT_FALSE(G::expoMode);
    EXPECT_NE(dynamic_cast<MainMenu*>(FP::get_world().get()), nullptr);
    EXPECT_FALSE(Main::alwaysOver);
    update(1300);
    EXPECT_EQ(m.inactiveTimer, 0) << "the timer never runs";
    EXPECT_FALSE(FP::_goto);

    // Ctrl+Alt+Q is an ordinary key press here.
    pressWithCtrlAlt(KEY_Q);
    EXPECT_TRUE(Input::check(KEY_Q));
    update();
    EXPECT_FALSE(platform::Application::quitRequested());
}

// Each screen's idle limit: the update on which the warning first shows (0:
// never), the seconds it counts from, and the update that asks for the
// attract mode.
TEST_F(ExpoTest, EachScreenWarnsAndReturnsToTheAttractModeOnItsOwnUpdate) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<net::reruveruz::World>()> make;
        int firstWarning, seconds, switchAt;
    };
    const std::vector<Case> cases = {
        {"title screen", [] { return std::make_shared<MainMenu>(); }, 0, 0, 1201},
        {"level", [] { return std::make_shared<Level>(nullptr, 1); }, 4501, 15, 5401},
        {"level showing its results",
         [] {
             auto level = std::make_shared<Level>(nullptr, 1);
             level->results = std::make_shared<LevelResults>();
             return level;
         },
         2101, 10, 2701},
        {"other screen", [] { return std::make_shared<net::reruveruz::World>(); }, 2101, 10, 2701},
    };
    startExpo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.make());
        int shownOn = 0, countdownZero = 0;
        for (int n = 1; n < c.switchAt; ++n) {
            update();
            ASSERT_FALSE(attractRequested()) << "update " << n;
            if (warningShown() && !shownOn) {
                shownOn = n;
                EXPECT_EQ(warningText(), "Inactivity detected\n\nWill reset in " + std::to_string(c.seconds) +
                                             " seconds\n\nPress any key to continue");
            }
            if (warningShown() && warningText().find(" 0 seconds") != std::string::npos) ++countdownZero;
            // The first number shows for 59 updates, each later one for 60.
            if (shownOn && n == shownOn + 58) {
                EXPECT_EQ(warningText().find("in " + std::to_string(c.seconds - 1) + " seconds"), std::string::npos);
            }
            if (shownOn && n == shownOn + 59) {
                EXPECT_NE(warningText().find("in " + std::to_string(c.seconds - 1) + " seconds"), std::string::npos);
            }
        }
        EXPECT_EQ(shownOn, c.firstWarning);
        if (c.firstWarning) {
            EXPECT_EQ(countdownZero, 1) << "0 shows for exactly one update";
        }
        update();
        EXPECT_TRUE(attractRequested()) << "update " << c.switchAt;
        EXPECT_EQ(main->inactiveTimer, 0);
        EXPECT_FALSE(warningShown());
        update();
        ASSERT_NE(attract(), nullptr) << "the switch took effect at the end of the next update";
        update(100);
        EXPECT_EQ(main->inactiveTimer, 0) << "held at 0 in the attract mode";
        EXPECT_FALSE(FP::_goto);
    }
}

TEST_F(ExpoTest, AKeyHidesTheWarningAtOnceButTheMouseDoesNot) {
    startExpo();
    enter(std::make_shared<net::reruveruz::World>());
    update(2110);
    ASSERT_TRUE(warningShown());

    // Moving and clicking the mouse: the count goes on.
    stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, 300, 200, false);
    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, 300, 200, true);
    update();
    stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, 300, 200, false);
    update();
    EXPECT_EQ(main->inactiveTimer, 2112);
    EXPECT_TRUE(warningShown());

    // A key: hidden in the same update, and the count starts again.
    press(KEY_A);
    update();
    EXPECT_EQ(main->inactiveTimer, 0);
    EXPECT_FALSE(warningShown());
    release(KEY_A);
    update(2100);
    EXPECT_FALSE(warningShown());
    update();
    EXPECT_TRUE(warningShown()) << "the same panel is shown again";
    EXPECT_EQ(main->expoTimer->numChildren(), 2);
}

TEST_F(ExpoTest, TheWarningPanelIsCentredAndFramesItsText) {
    startExpo(1920, 1080);
    enter(std::make_shared<net::reruveruz::World>());
    update(2101);
    ASSERT_TRUE(warningShown());
    auto panel = main->expoTimer->getChildAt(0);
    auto text = main->expoTimer->getChildAt(1);
    const int p = 27; // ceil(15 × 1080 / 600)
    EXPECT_NEAR(panel->x() + panel->width() / 2, 960, 0.5);
    EXPECT_NEAR(panel->y() + panel->height() / 2, 540, 0.5);
    EXPECT_DOUBLE_EQ(text->x(), panel->x() + p);
    EXPECT_DOUBLE_EQ(panel->width(), text->width() + 2 * p);
    EXPECT_EQ(main->expoTimerText->get_size(), 57) << "32 × 1080 / 600";

    // The window changes size while it shows: made again for the new size,
    // centred, still counting.
    stage->setSize(970, 600);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    update();
    ASSERT_TRUE(warningShown());
    panel = main->expoTimer->getChildAt(0);
    EXPECT_NEAR(panel->x() + panel->width() / 2, 485, 0.5);
    EXPECT_NEAR(panel->y() + panel->height() / 2, 300, 0.5);
    EXPECT_EQ(main->expoTimerText->get_size(), 32);
    EXPECT_NE(warningText().find("Will reset in 10 seconds"), std::string::npos) << warningText();
}

TEST_F(ExpoTest, CtrlAltQEndsTheProgramWithCodeZero) {
    // The whole program in a child process, on the real clock, in
    // trade-show mode; the key arrives once the attract mode shows.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ::setenv("QUORVANE_EXPO_QUIT_STORE", storeDir.c_str(), 0);
    EXPECT_EXIT(
        {
            const int code = testsupport::runWholeProgram(
                dir, "QUORVANE_EXPO_QUIT_STORE", {"tradeshow=1"}, [](platform::Stage& s) {
                    static int frames = 0;
                    if (++frames > 600) platform::Application::quit(3); // never reached the attract mode
                    if (!dynamic_cast<AttractMode*>(FP::get_world().get())) return;
                    s.dispatchKey(platform::KeyboardEvent::KEY_DOWN, KEY_Q, 0, true, true);
                });
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("QUORVANE_EXPO_QUIT_STORE");
}

} // namespace
