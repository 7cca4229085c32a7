#pragma once

// A running game whose level pack has a campaign layout of the test's own,
// with the campaign map (Menu and its room) one call away.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/graphics/Image.h"
#include "puzzle/level_fixture.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelSelect.h"
#include "levelselect/Menu.h"
#include "platform/Application.h"
#include "platform/BitmapData.h"

namespace maptest {

using net::reruveruz::FP;

struct Group {
    std::string name;
    std::string color1;
    std::string color2;
    std::vector<int> levels;
};

// A distinct level solved by `steps` moves to the right: the player's
// hydrogen walks to a free hydrogen. `row` (0 to 7) tells levels with the
// same number of steps apart.
inline std::string walkLevel(int steps, int row = 0) {
    std::vector<std::string> rows(10, "##########");
    rows[static_cast<size_t>(1 + row)] = "#H" + std::string(static_cast<size_t>(steps), '.') + "h#";
    return leveltest::levelString(rows);
}

// A version 3 level pack: levels named "L1", "L2", ..., a layout (rows of
// level numbers) with its start level, bonus rows and door line, then the
// groups (packs 2, 3, ... in order).
inline std::string mapPack(const std::vector<std::string>& levels, const std::vector<std::vector<int>>& layout,
                           int startLevel, int bonusRows, const std::string& doors, const std::vector<Group>& groups) {
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (size_t i = 0; i < levels.size(); ++i) text += "L" + std::to_string(i + 1) + "\t" + levels[i] + "\n";
    const size_t width = layout.empty() ? 0 : layout[0].size();
    text += "\n" + std::to_string(width) + "\t" + std::to_string(layout.size()) + "\t" + std::to_string(startLevel) +
            "\t" + std::to_string(bonusRows) + "\n";
    for (const auto& row : layout) {
        for (size_t x = 0; x < row.size(); ++x) text += (x ? "\t" : "") + std::to_string(row[x]);
        text += "\n";
    }
    text += doors + "\n";
    for (const Group& g : groups) {
        text += "\n" + g.name + "\n" + g.color1 + "\t" + g.color2 + "\n";
        for (size_t i = 0; i < g.levels.size(); ++i) text += (i ? "," : "") + std::to_string(g.levels[i]);
        text += "\n";
    }
    return text;
}

// The small campaign most tests use:
//
//   1 2 3 . .      group A (yellow): 1 2 3, start level 1
//   . . 4 5 .      group B (blue): 4 5, reached from 3 through a door
//   . 6 . . .      bonus row: 6
inline std::string smallCampaign(bool withDoor = true, bool doorsAtAll = true) {
    std::vector<std::string> levels;
    for (int i = 0; i < 6; ++i) levels.push_back(walkLevel(1 + i % 5, i / 5));
    return mapPack(levels, {{1, 2, 3, 0, 0}, {0, 0, 4, 5, 0}, {0, 6, 0, 0, 0}}, 1, 1,
                   !doorsAtAll ? "" : withDoor ? "2,1,y" : "0,1,y",
                   {{"A", "FCCD56", "FFF5DD", {1, 2, 3}}, {"B", "7EA7D8", "EAF3FF", {4, 5}}, {"Bonus", "F2A7C3", "FFEFF5", {6}}});
}

class MapTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        resetMapStatics();
    }

    void TearDown() override {
        resetMapStatics();
        MyInput::onCampaignMap = nullptr;
        LevelTest::TearDown();
    }

    static void resetMapStatics() {
        LevelPack::resetKeyboard();
        LevelPack::mouseInput = false;
        Menu::editing = Menu::hasEdited = Menu::mouseInput = false;
        Menu::stats = nullptr;
        LevelButton::resetSnapshots();
        LevelButton::atoms = nullptr;
        LevelButton::linePos = 0;
        Level::levelJustCompleted = false;
        LevelSelect::instance = nullptr;
    }

    // The game on the given pack, on its first screen.
    Main& startCampaign(const std::string& pack, int width = 970, int height = 600) {
        writeAsset("levels/all.lvls", pack);
        Main& m = startGame({}, width, height);
        main = &m;
        advance(20);
        return m;
    }

    // The campaign map, reached from the current world.
    Menu& openMap(std::shared_ptr<Level> from = nullptr) {
        FP::set_world(std::make_shared<Menu>(from));
        update();
        return map();
    }

    Menu& map() {
        auto* menu = dynamic_cast<Menu*>(FP::get_world().get());
        if (!menu) throw std::runtime_error("the current world is not the campaign map");
        return *menu;
    }
    LevelPack& room() { return *map().levelPack; }
    LevelButton& button(int level) {
        auto& b = room().buttons.at(static_cast<size_t>(level));
        if (!b) throw std::runtime_error("no button for level " + std::to_string(level));
        return *b;
    }

    void complete(int level) {
        G::saveData->completed[LevelData::levels[static_cast<size_t>(level)]->md5] = 1;
    }

    // Pixel (ARGB) of a button's shown picture.
    static uint32_t shownPixel(LevelButton& b, int x, int y) { return b.image->_buffer->getPixel32(x, y); }

    // The game with the assets in place, in a window of that size (off
    // screen without a display).
    void startShipped(int width, int height) {
        stage = testsupport::openWindow({.title = "campaign map test",
                                         .width = width,
                                         .height = height,
                                         .vsync = false,
                                         .offscreenWithoutDisplay = true});
        writeWindowedStore(); // the window keeps the size asked for
        main = &startGame({}, width, height);
        advance(20);
    }

    void waitFor(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) update();
        ASSERT_TRUE(done());
    }
};

} // namespace maptest
