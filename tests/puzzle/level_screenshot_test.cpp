// Pictures of a level in a real window, for a person to look at. Runs only
// with a display and QUORVANE_SCREENSHOT_DIR naming where to put them.
#include "puzzle/level_fixture.h"

#include "platform/SharedObject.h"

#include <filesystem>

#include "platform/Application.h"
#include "rules/Board.h"

using namespace leveltest;

namespace {

class LevelScreenshot : public LevelTest {};

TEST_F(LevelScreenshot, ABusyLevelAtTwoWindowSizes) {
    const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display or no QUORVANE_SCREENSHOT_DIR";
    const std::string text = levelString(
        {
            "##########",
            "#h.o..n..#",
            "#.......h#",
            "#..C.h...#",
            "#.s.....p#",
            "#...o.h..#",
            "#x.....e.#",
            "##..h.c..#",
            "#.......n#",
            "##########",
        },
        {{5, 2}, {7, 7}}, {{3, 5}, {6, 4}}, {{2, 7}, {8, 3}});
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(w);
        TearDown();
        SetUp();
        // The real pictures, fonts and texts beside the test program.
        useShippedAssets();
        removeAsset("text/language.txt");
        stage = testsupport::openWindow({.width = w, .height = h});
        // The shipped level pack, unless the assets are not built here.
        if (std::filesystem::exists(shelltest::builtAssets() / "levels/all.lvls")) {
            writeStore({{"windowed", true}});
            main = &startGame({}, w, h);
            advance(20);
            probeMyInput();
        } else {
            startWithPack({text}, {"Busy"}, w, h);
        }
        Level& level = open(std::make_shared<Level>(levelData(text), 0));
        move(RIGHT);
        move(DOWN);
        move(LEFT);
        move(UP);
        tap(UP);
        update(6); // most of the way through a step that bonds C to O: the bond grows, markers travel
        EXPECT_FALSE(level.canMove);
        platform::Application::step(true);
        const std::string path = std::string(out) + "/level-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(platform::Application::saveScreenshot(path));
        update(40);
        platform::Application::step(true);
        EXPECT_TRUE(platform::Application::saveScreenshot(std::string(out) + "/level-" + std::to_string(w) + "x" +
                                                          std::to_string(h) + "-rest.png"));
        EXPECT_EQ(level.tileSize % 2, 0);

        // The busiest level of the shipped campaign (corner pieces count
        // thrice), as a player meets it:
        // its name, its group's wall colour, its prompts.
        int busiest = 0;
        size_t most = 0;
        for (size_t n = 1; n < LevelData::levels.size(); ++n) {
            const auto& entry = LevelData::levels[n];
            if (!entry || !entry->data || entry->group < 2) continue;
            const LevelData& d = *entry->data;
            size_t things = 3 * (d.splitters.size() + d.bonders.size() + d.rotators.size());
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y) things += rules::Board::isAtomTile(d.tiles ? d.tiles->get(x, y) : 0);
            if (things > most) {
                most = things;
                busiest = static_cast<int>(n);
            }
        }
        if (busiest == 0) continue; // the test's own pack: no campaign
        Level& shipped = openNumber(busiest);
        update(30);
        platform::Application::step(true);
        EXPECT_TRUE(platform::Application::saveScreenshot(std::string(out) + "/level-" + std::to_string(w) + "x" +
                                                          std::to_string(h) + "-shipped.png"));
        EXPECT_EQ(shipped.tileSize % 2, 0);
    }
}

} // namespace
