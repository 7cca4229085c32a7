// Pictures of the settings, their deeper lists and the about pages in a
// real window, in English and Japanese (and the German settings and
// localisation page, whose texts are the longest), for a person to look at.
// Runs only with a display and QUORVANE_SCREENSHOT_DIR naming where to put
// them.
#include "menus/menu_lists_fixture.h"

#include <nlohmann/json.hpp>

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

using namespace listtest;

namespace {

class ListScreenshots : public MenuListTest {
protected:
    void TearDown() override {
        closeWindow();
        MenuListTest::TearDown();
    }
    void closeWindow() {
        testsupport::closeWindow(stage);
    }

    // A fresh game in a real window of that size, in that language, on the
    // main list, with a little progress in the first slot.
    void openWindow(const std::string& code, int w, int h) {
        closeWindow();
        TearDown();
        SetUp();
        // The real pictures, fonts, texts and campaign beside the test program.
        useShippedAssets();
        writeStore({{"windowed", true}, {"localeCode", code}, {"lastCompletedMolecules", {"MOLECULE_WATER"}}});
        stage = testsupport::openWindow({.width = w, .height = h});
        ready(std::nullopt, w, h);
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
        for (int level = 1; level <= 4; ++level) complete(*G::saveData, level);
    }

    void save(const std::string& file) {
        platform::Application::step(true);
        EXPECT_TRUE(platform::Application::saveScreenshot(file));
    }
};

using MakeList = std::function<std::shared_ptr<MenuOptions>(MainMenu&)>;

const std::vector<std::pair<std::string, MakeList>>& lists() {
    static const std::vector<std::pair<std::string, MakeList>> all = {
        {"settings", [](MainMenu&) { return std::make_shared<SettingsMenu>(); }},
        {"language", [](MainMenu&) { return std::make_shared<LanguageMenu>(); }},
        {"input", [](MainMenu&) { return std::make_shared<InputMenu>(); }},
        {"rebind-keyboard", [](MainMenu&) { return std::make_shared<RebindMenu>("keyboard"); }},
        {"rebind-gamepad", [](MainMenu&) { return std::make_shared<RebindMenu>("gamepad"); }},
        {"progress", [](MainMenu&) { return std::make_shared<ProgressMenu>(); }},
        {"slots", [](MainMenu&) { return std::make_shared<SaveFilesMenu>("select"); }},
        {"delete", [](MainMenu&) { return std::make_shared<DeleteMenu>(0); }},
        {"unlock", [](MainMenu&) { return std::make_shared<UnlockMenu>(0); }},
        {"about", [](MainMenu& menu) { return std::make_shared<AboutMenu>(menu); }},
    };
    return all;
}

TEST_F(ListScreenshots, EveryListInTwoLanguagesAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    for (const char* code : {"en", "ja", "de"}) {
        for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(w));
            openWindow(code, w, h);
            const std::string prefix =
                std::string(out) + "/" + code + "-" + std::to_string(w) + "x" + std::to_string(h) + "-";
            auto shoot = [&](const std::string& name) {
                update(70); // every row faded in
                save(prefix + name + ".png");
            };
            for (const auto& [name, make] : lists()) {
                // German only for the settings and the about pages, the
                // longest texts.
                if (std::string(code) == "de" && name != "about" && name != "settings") continue;
                auto list = open(make(menu()));
                shoot(name);
                if (auto rebind = std::dynamic_pointer_cast<RebindMenu>(list)) {
                    rebind->selected = 1;
                    rebind->highlight = 1;
                    rebind->rebind(1);
                    // Until the blinking prompt shows.
                    for (int i = 0; i < 30 && !(rebind->underscoreText->visible() ||
                                                rebind->inputButtons[1]->text().find('_') != std::string::npos);
                         ++i)
                        update();
                    save(prefix + name + "-waiting.png");
                    RebindMenu::stopRebinding();
                    update();
                }
                if (auto about = std::dynamic_pointer_cast<AboutMenu>(list)) {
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
