/*
 * Checks the settings list in two ways: as a bare SettingsMenu built inside a test, and as the
 * list a player reaches from the title screen with keys. The in-memory store (G::so), its copy on
 * disk (readStore) and the stage's display state are shared by the tests and the menus, and the
 * checks keep memory and disk apart because the two are not updated at the same moment. Tests that
 * use the title screen call startMenu first, then openSettings, and let transitions settle before
 * looking at the current list or the stack beneath it.
 */
#include "menus/menu_fixture.h"

#include "platform/FullScreenEvent.h"
#include "platform/SharedObject.h"

#include <functional>

#include "shell/Language.h"
#include "menus/InputMenu.h"
#include "menus/LanguageMenu.h"
#include "menus/ProgressMenu.h"
#include "shell/Settings.h"

using namespace menutest;

namespace {

class SettingsList : public MenuTest {
protected:
    // The title screen with the settings list open on its first row.
    std::shared_ptr<SettingsMenu> openSettings() {
        // The intro has to be over before a key can be relied on to choose a row. Row 1 of the
        // main list is then selected directly, and settle lets the change of lists finish, so that
        // menu().options is the new list when it is cast.
        finishIntro();
        menu().options->selected = 1;
        tap(SELECT);
        settle();
        auto settings = std::dynamic_pointer_cast<SettingsMenu>(menu().options);
        // A fatal gtest assertion can stand only in a function returning void, so this helper
        // throws instead, which fails the calling test before a null list is used.
        if (!settings) throw std::runtime_error("the settings list did not open");
        return settings;
    }

    // Turns a list into strings that can be compared in one go, in row order. Sliders get a prefix
    // so that a slider and a plain text row with the same label differ. A row of another type is
    // left out, so it shows up as a result that is too short.
    static std::vector<std::string> texts(const MenuOptions& list) {
        std::vector<std::string> out;
        for (const auto& row : list.items) {
            if (auto* text = dynamic_cast<platform::TextField*>(row.get()))
                out.push_back(text->text());
            else if (auto* slider = dynamic_cast<SettingsSlider*>(row.get()))
                out.push_back("slider " + slider->label->text());
        }
        return out;
    }

    // As a restart would: the store read again from disk, nothing in memory.
    void restart() {
        // The slots and the active save are dropped first, so that values found afterwards must
        // come from the file. The store is then opened from the test's folder, and initSO runs
        // last, once G::so points to the reopened store. No menu is made here; the caller opens
        // one afterwards.
        G::saveFiles.clear();
        G::saveData = nullptr;
        platform::SharedObject::setDirectory(storeDir.string());
        G::so = platform::SharedObject::getLocal("quorvane");
        Main::initSO();
    }
};

TEST_F(SettingsList, RowsFollowTheDeviceAndTheStore) {
    writeStore({{"windowed", true}, {"musicVolume", 0.25}, {"sfxVolume", 0.75}});
    startMenu();
    const std::string full = Language::getString("SETTINGS_FULLSCREENON");
    const std::string windowed = Language::getString("SETTINGS_FULLSCREENOFF");
    {
        // The list takes its values from the store when it is built, so each change to the store
        // below is followed by a new list. The block ends this one before the store changes.
        SettingsMenu settings;
        EXPECT_EQ(texts(settings),
                  std::vector<std::string>({"slider " + Language::getString("SETTINGS_MUSIC"),
                                            "slider " + Language::getString("SETTINGS_SFX"),
                                            Language::getString("SETTINGS_LANGUAGE", "English"),
                                            Language::getString("SETTINGS_INPUT"), windowed,
                                            Language::getString("SETTINGS_PROGRESS"),
                                            Language::getString("MENU_BACK")}));
        // Both sliders count as buttons too, so all seven rows can be selected.
        EXPECT_EQ(settings.buttons.size(), 7u);
        EXPECT_DOUBLE_EQ(settings.musicSlider->value, 0.25);
        EXPECT_DOUBLE_EQ(settings.sfxSlider->value, 0.75);
        EXPECT_EQ(settings.selected, 0) << "on the music slider";
    }

    // Changed in memory only, with no commit: a new list reads G::so, not the disk.
    G::so->data["windowed"] = false;
    G::so->data.erase("musicVolume");
    {
        SettingsMenu settings;
        EXPECT_EQ(settings.fullscreenText->text(), full);
        EXPECT_EQ(settings.musicSlider->value, 0) << "a missing volume reads as 0";
    }

    // A touch device loses the input, full-screen and back rows. Row numbers shift with that:
    // progress is row 3 here but row 5 on a desktop. The pointer to the full-screen text stays
    // null, so code using it must allow for its absence.
    G::isMobile = true;
    G::isDesktop = false;
    SettingsMenu touch;
    EXPECT_EQ(texts(touch), std::vector<std::string>({"slider " + Language::getString("SETTINGS_MUSIC"),
                                                      "slider " + Language::getString("SETTINGS_SFX"),
                                                      Language::getString("SETTINGS_LANGUAGE", "English"),
                                                      Language::getString("SETTINGS_PROGRESS")}));
    EXPECT_EQ(touch.fullscreenText, nullptr);
}

TEST_F(SettingsList, OnOffRewritesOnlyTheEndingAndAlwaysCentres) {
    startMenu();
    struct Case {
        std::string text;
        bool on;
        std::string expected;
    };
    // Only a matching ending is replaced: "on and on" switched off becomes "on and off", with the
    // first "on" kept. A text with neither ending, or an empty one, stays as it is.
    for (const Case& c : {Case{"Sound: off", true, "Sound: on"}, Case{"Sound: on", false, "Sound: off"},
                          Case{"on and on", false, "on and off"}, Case{"Sound: maybe", true, "Sound: maybe"},
                          Case{"Sound: on", true, "Sound: on"}, Case{"", false, ""}}) {
        SCOPED_TRACE(c.text);
        auto field = G::makeText(c.text, 50, Language::getFontThin(), 0x202020);
        // Moved off centre on purpose, so that the check of x below also proves something for the
        // texts that do not change.
        field->setX(3);
        SettingsMenu::doOnOff(*field, c.on, "on", "off");
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_DOUBLE_EQ(field->x(), (G::LAYOUT_SIZE - field->width()) * 0.5);
    }

    SettingsMenu settings;
    // Compared with the state before the toggle, so the test does not depend on the defaults of
    // these flags.
    const bool repeat = G::repeatMove;
    settings.toggleRepeatMoves();
    EXPECT_EQ(G::repeatMove, !repeat) << "a toggle without a row still switches";
    const bool swipes = Settings::flag("previewSwipes");
    settings.toggleInputSystem();
    EXPECT_EQ(Settings::flag("previewSwipes"), !swipes);
}

TEST_F(SettingsList, TheFullScreenRowSwitchesAndNamesTheNewState) {
    startMenu();
    auto settings = openSettings();
    ASSERT_EQ(stage->displayState(), "normal");
    ASSERT_EQ(settings->fullscreenText->text(), Language::getString("SETTINGS_FULLSCREENOFF"));

    // Row 4 is the full-screen row of the desktop list. It stays selected, so the second SELECT
    // below switches back from the same row.
    settings->selected = 4;
    tap(SELECT);
    EXPECT_EQ(stage->displayState(), "fullScreenInteractive");
    EXPECT_EQ(readStore()["windowed"], false);
    EXPECT_EQ(settings->fullscreenText->text(), Language::getString("SETTINGS_FULLSCREENON"));
    EXPECT_DOUBLE_EQ(settings->fullscreenText->x(), (G::LAYOUT_SIZE - settings->fullscreenText->width()) * 0.5);
    EXPECT_EQ(menu().options, settings) << "the list stays";

    tap(SELECT);
    EXPECT_EQ(stage->displayState(), "normal");
    EXPECT_EQ(settings->fullscreenText->text(), Language::getString("SETTINGS_FULLSCREENOFF"));

    // A full-screen key while the main list shows: the row already matches
    // when the settings open again.
    tap(EXIT);
    // The list has left the screen, but the test's own pointer keeps it alive, so its row can
    // still be read after the key has changed the display state.
    settle();
    ASSERT_TRUE(menu().stack.empty());
    stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, 122, 0);
    stage->dispatchKey(platform::KeyboardEvent::KEY_UP, 122, 0);
    EXPECT_EQ(stage->displayState(), "fullScreenInteractive");
    EXPECT_EQ(settings->fullscreenText->text(), Language::getString("SETTINGS_FULLSCREENON"));

    // Switched through the window manager (its key, its menu): the window
    // tells the stage, and the stored choice and the row follow, as after
    // the game's own switch.
    for (const bool full : {false, true}) {
        // The key above left the stage in full screen, so beginning with false makes each pass a
        // real change of state.
        SCOPED_TRACE(full ? "full screen" : "a window");
        stage->setDisplayStateQuiet(full ? "fullScreenInteractive" : "normal");
        platform::FullScreenEvent switched(platform::FullScreenEvent::FULL_SCREEN, false, false, full, true);
        stage->dispatchEvent(switched);
        EXPECT_EQ(readStore()["windowed"], !full) << "on disk at once";
        EXPECT_EQ(settings->fullscreenText->text(),
                  Language::getString(full ? "SETTINGS_FULLSCREENON" : "SETTINGS_FULLSCREENOFF"));
    }
}

TEST_F(SettingsList, VolumesAreStoredAtOnceWrittenOnLeavingAndSurviveARestart) {
    startMenu();
    auto settings = openSettings();
    ASSERT_DOUBLE_EQ(settings->musicSlider->value, 1) << "the store's default";

    // A held key moves the value by 0.01 in each update: 30 updates take the music from 1 to 0.7,
    // and 55 take the effects from 1 to 0.45. Repeated steps of 0.01 are not exact in binary,
    // hence the tolerance.
    press(LEFT);
    update(30);
    release(LEFT);
    EXPECT_NEAR(settings->musicSlider->value, 0.7, 1e-9);
    EXPECT_NEAR(Settings::number("musicVolume").value_or(-1), 0.7, 1e-9) << "in the store in the same update";
    tap(DOWN);
    press(LEFT);
    update(55);
    release(LEFT);
    EXPECT_NEAR(Settings::number("sfxVolume").value_or(-1), 0.45, 1e-9);
    // A file without the key reads as 1.0 here, so the check holds whether the disk has the old
    // volume or none yet.
    EXPECT_NE(readStore().value("sfxVolume", 1.0), Settings::number("sfxVolume").value_or(-1))
        << "not on disk while the list is open";

    tap(EXIT);
    settle();
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_NEAR(readStore()["musicVolume"].get<double>(), 0.7, 1e-9) << "leaving the list wrote the store";
    EXPECT_NEAR(readStore()["sfxVolume"].get<double>(), 0.45, 1e-9);

    restart();
    openMenu();
    auto again = openSettings();
    // The old list is still held by this test, so a different pointer proves that the values below
    // come from a newly built list.
    EXPECT_NE(again, settings);
    EXPECT_NEAR(again->musicSlider->value, 0.7, 1e-9);
    EXPECT_NEAR(again->sfxSlider->value, 0.45, 1e-9);
}

TEST_F(SettingsList, TheFurtherRowsOpenTheirListsWithAWayBack) {
    startMenu();
    auto settings = openSettings();
    // Row numbers of the desktop list, each with a test for the type of list it must open. Row 4
    // is left out because it switches the window in place and opens nothing.
    const std::vector<std::pair<int, std::function<bool(const MenuOptions&)>>> rows = {
        {2, [](const MenuOptions& l) { return dynamic_cast<const LanguageMenu*>(&l) != nullptr; }},
        {3, [](const MenuOptions& l) { return dynamic_cast<const InputMenu*>(&l) != nullptr; }},
        {5, [](const MenuOptions& l) { return dynamic_cast<const ProgressMenu*>(&l) != nullptr; }},
    };
    for (const auto& [row, isExpected] : rows) {
        SCOPED_TRACE(row);
        settings->selected = row;
        tap(SELECT);
        settle();
        EXPECT_TRUE(isExpected(*menu().options));
        EXPECT_EQ(menu().stack.back(), settings) << "pushed on top of the settings";
        tap(EXIT);
        settle();
        EXPECT_EQ(menu().options, settings) << "the same list revealed again";
    }
    // The back row must do what EXIT does: return to the main list with nothing left on the stack.
    settings->selected = 6;
    tap(SELECT); // back
    settle();
    EXPECT_TRUE(menu().stack.empty());
}

} // namespace
