// Pictures of trade-show mode in a real window, for a person to look at: the
// attract mode, the title screen with its captions, and the inactivity
// warning. Runs only with a display and QUORVANE_SCREENSHOT_DIR naming where
// to put them.
#include "shell/expo_fixture.h"

#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"

using namespace expotest;

namespace {

class ExpoScreenshot : public ExpoTest {
protected:
    void TearDown() override {
        closeWindow();
        ExpoTest::TearDown();
    }

    // Trade-show mode afresh in a real window of that size, with the
    // shipped molecules, pictures and fonts.
    void startInWindow(int w, int h) {
        closeWindow();
        TearDown();
        SetUp();
        openWindow(w, h);
        AttractMode::moleculeTable = nullptr;
        startExpo(w, h);
    }
};

TEST_F(ExpoScreenshot, AttractModeTitleAndWarningAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        startInWindow(w, h);
        ASSERT_NE(attract(), nullptr);

        const std::string prefix = std::string(out) + "/expo-" + std::to_string(w) + "x" + std::to_string(h) + "-";
        auto shoot = [&](const std::string& name) {
            platform::Application::step(true);
            EXPECT_TRUE(platform::Application::saveScreenshot(prefix + name + ".png"));
        };
        update(200);
        shoot("attract");
        update(620);
        shoot("attract-second");

        tap(KEY_A);
        update(200);
        ASSERT_NE(dynamic_cast<MainMenu*>(FP::get_world().get()), nullptr);
        shoot("title");

        enter(std::make_shared<net::reruveruz::World>());
        update(2101);
        ASSERT_TRUE(warningShown());
        shoot("warning-10");
        update(540);
        shoot("warning-1");
    }
}

// A slide in a real window shows its molecule, the card and the page, and
// nothing of the level it is made from: no leave, undo or reset button, so
// the window's corners hold only the background (but for trade-show mode's
// caption in the lower right).
TEST_F(ExpoScreenshot, ASlidesCornersHoldOnlyTheBackground) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        startInWindow(w, h);
        if (!testsupport::windowAsAsked(w, h)) GTEST_SKIP() << "the display is smaller than " << w << "x" << h;
        if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
        for (int slide = 0; slide < 2; ++slide) {
            update(slide == 0 ? 200 : 620); // the first slide shown whole, then the next
            ASSERT_TRUE(attract() && attract()->currentPreview);
            platform::Application::step(true);
            const std::string shot = "slide-" + std::to_string(slide) + ".png";
            ASSERT_TRUE(platform::Application::saveScreenshot((dir / shot).string()));
            platform::Assets::setRoot(dir.string());
            const auto picture = platform::Assets::getBitmapData(shot, false);
            useShippedAssets();
            ASSERT_EQ(picture->width(), w);
            ASSERT_EQ(picture->height(), h);

            // A square of an eighth of the height in each corner but the
            // lower right, where trade-show mode's caption stands: the
            // buttons stood in the top ones.
            const int side = h / 8;
            int foreign = 0;
            for (auto [cx, cy] : {std::pair{0, 0}, std::pair{w - side, 0}, std::pair{0, h - side}})
                for (int x = cx; x < cx + side; ++x)
                    for (int y = cy; y < cy + side; ++y)
                        foreign += (picture->getPixel(x, y) & 0xFFFFFF) != static_cast<uint32_t>(G::BG_COLOR);
            EXPECT_EQ(foreign, 0) << "pixels other than the background in the corners of slide " << slide;
            // The picture is no blank: the molecule and its card show.
            int shown = 0;
            for (int x = w / 4; x < 3 * w / 4; x += 2)
                for (int y = h / 4; y < 3 * h / 4; y += 2)
                    shown += (picture->getPixel(x, y) & 0xFFFFFF) != static_cast<uint32_t>(G::BG_COLOR);
            EXPECT_GT(shown, 0);
        }
    }
}

} // namespace
