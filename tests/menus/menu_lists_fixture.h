/*
 * Extends the title screen fixture with a six-level campaign and with helpers that open lists and
 * read their rows. A test calls ready() first, then open(), which shows a list the way a player
 * would reach it and returns once it has settled; the static readers then take texts, fonts and
 * sizes from the rows. The save data helpers change global state directly, without going through a
 * list.
 */
#pragma once

// The title screen with a small campaign of its own, and helpers to reach
// the settings' deeper lists and read their rows.

#include <filesystem>
#include <string>
#include <vector>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "levelselect/LevelPack.h"
#include "menus/menu_fixture.h"
#include "shell/Settings.h"

namespace listtest {

using namespace menutest;

// The campaign of most tests, one group and a bonus row, no doors:
//
//   1 2 3 .      start level 1
//   . . 4 5
//   . . 6 .      bonus row
inline std::string smallCampaign() {
    // The grid names levels by their number in the list above it, and 0 leaves a cell empty: its
    // second row, 0 0 4 5, puts levels 4 and 5 in the last two columns. Each group then gives its
    // name, two colours and its level numbers, so a level added to the loop also needs a place in
    // the grid and in a group.
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (int i = 1; i <= 6; ++i) text += "L" + std::to_string(i) + "\t" + datatest::plainLevel(i) + "\n";
    text += "\n4\t3\t1\t1\n1\t2\t3\t0\n0\t0\t4\t5\n0\t0\t6\t0\n\n";
    text += "\nA\nFCCD56\tFFF5DD\n1,2,3,4,5\n";
    text += "\nBonus\nF2A7C3\tFFEFF5\n6\n";
    return text;
}

class MenuListTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        writeAsset("levels/all.lvls", smallCampaign());
        // The keyboard state is static and outlives a test, so it is reset on both sides: here
        // against what ran before, in TearDown for what runs after.
        LevelPack::resetKeyboard();
    }

    void TearDown() override {
        LevelPack::resetKeyboard();
        MenuTest::TearDown();
    }

    // The title screen, its intro over, on the main list.
    MainMenu& ready(const std::optional<std::string>& mode = std::nullopt, int width = 970, int height = 600) {
        startMenu(mode, width, height);
        finishIntro();
        return menu();
    }

    // Opens `list` above the settings list (as the settings rows do) and
    // waits until it takes input.
    template <class List>
    std::shared_ptr<List> open(std::shared_ptr<List> list) {
        // An empty stack means the main list is showing, so the settings list behind its second
        // row goes in between. On later calls the new list opens above whatever is current, and
        // the stack grows by one each time.
        if (menu().stack.empty()) {
            auto settings = std::dynamic_pointer_cast<SettingsMenu>(menu().options->callbacks.at(1).menu);
            if (!settings) throw std::runtime_error("the main list has no settings row");
            show(settings);
            settle();
        }
        show(list);
        settle();
        // Thrown rather than asserted, because googletest's fatal assertions work only in
        // functions that return void.
        if (menu().options != list) throw std::runtime_error("the list did not open");
        return list;
    }

    // Null when the list showing is of another type.
    template <class List>
    std::shared_ptr<List> current() {
        return std::dynamic_pointer_cast<List>(menu().options);
    }

    // Rows that are null or not text fields are left out, so an index here can differ from the one
    // in `items`.
    static std::vector<std::string> texts(const MenuOptions& list) {
        std::vector<std::string> out;
        for (const auto& row : list.items)
            if (auto* text = dynamic_cast<platform::TextField*>(row.get())) out.push_back(text->text());
        return out;
    }

    static std::vector<std::string> selectable(const MenuOptions& list) {
        std::vector<std::string> out;
        for (const auto& row : list.buttons)
            if (auto* text = dynamic_cast<platform::TextField*>(row.get())) out.push_back(text->text());
        return out;
    }

    // A row without a text field gives an empty string, the same as a field with no text in it.
    static std::string text(const MenuOptions::Row& row) {
        auto* field = dynamic_cast<platform::TextField*>(row.get());
        return field ? field->text() : "";
    }

    static std::string font(const MenuOptions::Row& row) {
        auto* field = dynamic_cast<platform::TextField*>(row.get());
        return field && field->defaultTextFormat().font ? *field->defaultTextFormat().font : "";
    }

    static double size(const MenuOptions::Row& row) {
        auto* field = dynamic_cast<platform::TextField*>(row.get());
        return field && field->defaultTextFormat().size ? *field->defaultTextFormat().size : 0;
    }

    // Adds empty saves until slot n exists: with one slot present, slot(2) adds two. `n` must not
    // be negative.
    static SaveData& slot(int n) {
        while (static_cast<int>(G::saveFiles.size()) <= n) G::saveFiles.push_back(std::make_shared<SaveData>());
        return *G::saveFiles[static_cast<size_t>(n)];
    }

    // Completion is keyed by the level's md5, not its number, so the levels have to be loaded
    // first; an index out of range throws.
    static void complete(SaveData& s, int level) { s.completed[LevelData::levels.at(static_cast<size_t>(level))->md5] = 1; }

    static std::string s(const std::string& id, const std::optional<std::string>& a1 = std::nullopt,
                         const std::optional<std::string>& a2 = std::nullopt) {
        return Language::getString(id, a1, a2);
    }
};

} // namespace listtest
