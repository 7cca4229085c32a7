// Pictures of the title screen and the settings list in a real window, for a
// person to look at. Runs only with a display and QUORVANE_SCREENSHOT_DIR
// naming where to put them.
#include "menus/menu_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/Application.h"

using namespace menutest;

namespace {

class MenuScreenshot : public MenuTest {
protected:
    void TearDown() override {
        closeWindow();
        MenuTest::TearDown();
    }
};

TEST_F(MenuScreenshot, TitleAndSettingsAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}, std::pair{600, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        closeWindow();
        TearDown();
        SetUp();
        writeStore({{"windowed", true}, {"musicVolume", 0.8}, {"sfxVolume", 0.35}});
        openWindow(w, h);
        firstMenu(true, w, h);

        const std::string prefix = std::string(out) + "/" + std::to_string(w) + "x" + std::to_string(h) + "-";
        auto shoot = [&](const std::string& name) {
            platform::Application::step(true);
            EXPECT_TRUE(platform::Application::saveScreenshot(prefix + name + ".png"));
        };
        update(120); // the first intro: the title half faded in, still in the middle
        shoot("title-intro");
        finishIntro();
        update(120); // the first intro's rows fade in three times slower
        shoot("title");

        tap(DOWN);
        tap(SELECT);
        settle();
        update(60);
        ASSERT_NE(std::dynamic_pointer_cast<SettingsMenu>(menu().options), nullptr);
        shoot("settings");
        tap(DOWN);
        tap(DOWN);
        update(12);
        shoot("settings-language-row");
    }
}

} // namespace
