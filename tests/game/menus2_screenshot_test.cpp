// Pictures of the settings' deeper lists in a real window, in English and
// Japanese, for a person to look at. Runs only with a display and
// QUORVANE_SCREENSHOT_DIR naming where to put them.
#include "menus2_fixture.h"

#include <filesystem>
#include <functional>

#include "menus/AboutMenu.h"
#include "menus/DeleteMenu.h"
#include "menus/InputMenu.h"
#include "menus/LanguageMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/RebindMenu.h"
#include "menus/SaveFilesMenu.h"
#include "menus/UnlockMenu.h"
#include "platform/Application.h"

using namespace menus2test;

namespace {

class Menus2Screenshot : public Menus2Test {
protected:
    // The window goes first, while the rest of the fixture still stands. This also runs after a
    // skip, when no window was opened.
    void TearDown() override {
        closeWindow();
        Menus2Test::TearDown();
    }
    // Drops the fixture's pointer to the stage before the application closes the window behind it.
    void closeWindow() {
        stage.reset();
        platform::Application::close();
    }
};

// Each pair of language and size gives 13 pictures: nine lists, two rebind lists waiting for input
// and two pages of the about list.
TEST_F(Menus2Screenshot, EveryListInTwoLanguagesAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (const char* code : {"en", "ja"}) {
        for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(w));
            closeWindow();
            // Restarts the fixture for each pair, so no save or menu state carries over. The calls
            // stay balanced with the framework's own: its SetUp is matched by the first TearDown
            // here, and the last SetUp here by its final TearDown.
            TearDown();
            SetUp();
            // The real pictures, fonts, texts and campaign beside the test program.
            platform::Assets::setRoot(std::filesystem::current_path().string());
            LevelData::assetFolder = std::filesystem::current_path().string();
            // Written before the game starts below, so that it comes up in this language and keeps
            // the window size asked for.
            writeStore({{"windowed", true}, {"localeCode", code}, {"lastCompletedMolecules", {"MOLECULE_WATER"}}});
            platform::ApplicationConfig config;
            config.title = "Quorvane";
            config.width = w;
            config.height = h;
            config.resizable = false;
            platform::Stage& window = platform::Application::open(config);
            // The deleter does nothing because the application owns the stage; this pointer only
            // lends it to the fixture.
            stage = std::shared_ptr<platform::Stage>(&window, [](platform::Stage*) {});
            ready(std::nullopt, w, h);
            // Stops the test before pictures in the wrong language are saved under this code.
            ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
            for (int level = 1; level <= 4; ++level) complete(*G::saveData, level);

            // Gives names such as menus2-ja-1920x1080-slots.png.
            const std::string prefix = std::string(out) + "/menus2-" + code + "-" + std::to_string(w) + "x" +
                                       std::to_string(h) + "-";
            auto shoot = [&](const std::string& name) {
                update(70); // every row faded in
                platform::Application::step(true);
                EXPECT_TRUE(platform::Application::saveScreenshot(prefix + name + ".png"));
            };
            // Functions rather than finished menus: each list is built only when its turn comes,
            // after the levels above are completed and the list before it has been shown.
            const std::vector<std::pair<std::string, std::function<std::shared_ptr<MenuOptions>()>>> lists = {
                {"language", [] { return std::make_shared<LanguageMenu>(); }},
                {"input", [] { return std::make_shared<InputMenu>(); }},
                {"rebind-keyboard", [] { return std::make_shared<RebindMenu>("keyboard"); }},
                {"rebind-gamepad", [] { return std::make_shared<RebindMenu>("gamepad"); }},
                {"progress", [] { return std::make_shared<ProgressMenu>(); }},
                {"slots", [] { return std::make_shared<SaveFilesMenu>("select"); }},
                {"delete", [] { return std::make_shared<DeleteMenu>(0); }},
                {"unlock", [] { return std::make_shared<UnlockMenu>(0); }},
                {"about", [this] { return std::make_shared<AboutMenu>(menu()); }},
            };
            for (const auto& [name, make] : lists) {
                auto list = open(make());
                shoot(name);
                if (auto rebind = std::dynamic_pointer_cast<RebindMenu>(list)) {
                    // rebind is called directly, without keys moving to the row, so the selection
                    // and highlight are set by hand to match row 1.
                    rebind->selected = 1;
                    rebind->highlight = 1;
                    rebind->rebind(1);
                    // Waits until the underscore shows, either as its own text or inside the
                    // button's label. After 30 updates the picture is taken regardless.
                    for (int i = 0; i < 30 && !(rebind->underscoreText->visible() ||
                                                rebind->inputButtons[1]->text().find('_') != std::string::npos);
                         ++i)
                        update();
                    platform::Application::step(true);
                    EXPECT_TRUE(platform::Application::saveScreenshot(prefix + name + "-waiting.png"));
                    // Ends the wait for a key before the next list opens.
                    RebindMenu::stopRebinding();
                    update();
                }
                if (auto about = std::dynamic_pointer_cast<AboutMenu>(list)) {
                    // The names only label the pictures; what is shown depends on the order of the
                    // rows. SELECT opens the current row's page, EXIT returns to the list and DOWN
                    // moves to the next row, so the names must follow that order.
                    for (const char* page : {"about-localisation", "about-thanks"}) {
                        tap(SELECT);
                        settle();
                        shoot(page);
                        tap(EXIT);
                        settle();
                        tap(DOWN);
                    }
                }
            }
        }
    }
}

} // namespace
