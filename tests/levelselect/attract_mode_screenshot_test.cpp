// Pictures of trade-show mode in a real window, for a person to look at: the
// attract mode, the title screen with its captions, and the inactivity
// warning. Runs only with a display and QUORVANE_SCREENSHOT_DIR naming where
// to put them.
#include "shell/expo_fixture.h"

#include "platform/Application.h"

using namespace expotest;

namespace {

class ExpoScreenshot : public ExpoTest {
protected:
    void TearDown() override {
        closeWindow();
        ExpoTest::TearDown();
    }
};

TEST_F(ExpoScreenshot, AttractModeTitleAndWarningAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        closeWindow();
        TearDown();
        SetUp();
        openWindow(w, h); // the shipped molecules, pictures and fonts
        AttractMode::moleculeTable = nullptr;
        startExpo(w, h);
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

        enter(std::make_shared<PlaceholderWorld>());
        update(2101);
        ASSERT_TRUE(warningShown());
        shoot("warning-10");
        update(540);
        shoot("warning-1");
    }
}

} // namespace
