// A slot that was unlocked, played out of order and locked again: the map
// must still show every group that holds an open level, and the cursor must
// reach every open level.
#include "levelselect/levelselect_fixture.h"
#include "menus/MainMenu.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

using namespace maptest;

namespace {

using testsupport::shippedFile;

class Relock : public MapTest {
protected:
    // The open levels the keyboard cursor cannot walk onto from where it
    // stands, trying every direction from every cell it reaches.
    std::set<int> unreachableOpenLevels() {
        LevelPack& r = room();
        std::set<int> open, reached;
        for (size_t i = 1; i < r.buttons.size(); ++i)
            if (r.buttons[i] && r.buttons[i]->active) open.insert(static_cast<int>(i));
        std::vector<platform::Point> queue{LevelPack::keyboardPosition(1)};
        std::set<std::pair<int, int>> seen;
        const int keys[] = {leveltest::LEFT, leveltest::RIGHT, leveltest::UP, leveltest::DOWN};
        while (!queue.empty()) {
            const platform::Point from = queue.back();
            queue.pop_back();
            if (!seen.insert({static_cast<int>(from.x), static_cast<int>(from.y)}).second) continue;
            reached.insert(r.levelAt(static_cast<int>(from.x), static_cast<int>(from.y)));
            for (int key : keys) {
                LevelPack::keyboardPosition(1) = from;
                r.updateKeyboardButton();
                tap(key);
                queue.push_back(LevelPack::keyboardPosition(1));
            }
        }
        std::set<int> missing;
        for (int level : open)
            if (!reached.count(level)) missing.insert(level);
        return missing;
    }

    int levelNamed(const std::string& name) {
        for (size_t i = 1; i < LevelData::levels.size(); ++i)
            if (LevelData::levels[i] && LevelData::levels[i]->name == name) return static_cast<int>(i);
        throw std::runtime_error("no level named " + name);
    }
};

TEST_F(Relock, EveryOpenLevelIsShownAndReachableAfterALevelSolvedOutOfOrder) {
    startCampaign(shippedFile("levels/all.lvls"));
    const auto title = FP::get_world();
    ASSERT_TRUE(dynamic_cast<MainMenu*>(title.get()));
    const int shavings = levelNamed("SHAVINGS");
    // Unlock all, play SHAVINGS from the map, then lock the levels again.
    G::saveData->unlockall = true;
    openMap();
    LevelPack& unlocked = room();
    const auto& b = unlocked.buttons.at(static_cast<size_t>(shavings));
    ASSERT_TRUE(b);
    LevelPack::keyboardPosition(1) = platform::Point(b->ix, b->iy);
    complete(shavings);
    G::saveData->levelx = b->ix;
    G::saveData->levely = b->iy;
    G::saveData->unlockall = false;

    // Start from the title: the arrival wave shows the map.
    FP::set_world(title);
    update();
    openMap();
    update(240);
    LevelPack& r = room();
    const int start = r.pack()->startLevel;
    std::set<int> open;
    for (size_t i = 1; i < r.buttons.size(); ++i)
        if (r.buttons[i] && r.buttons[i]->active) open.insert(static_cast<int>(i));
    ASSERT_TRUE(open.count(start)) << "the start level is open";
    ASSERT_TRUE(open.count(shavings));

    // Every open level is drawn and inside the framed rectangle.
    for (int level : open) {
        const LevelButton& button = *r.buttons[static_cast<size_t>(level)];
        SCOPED_TRACE(level);
        EXPECT_TRUE(button.visible);
        EXPECT_EQ(button.image->scale, 1);
        EXPECT_GE(button.ix, r.levelsStartX);
        EXPECT_LT(button.ix, r.levelsWide);
        EXPECT_GE(button.iy, r.levelsStartY);
        EXPECT_LT(button.iy, r.levelsHigh);
    }

    EXPECT_EQ(unreachableOpenLevels(), std::set<int>{});
}

// On a map whose open levels all touch, a step towards an empty cell or a
// locked level goes nowhere: from HANDSHAKE, with the first two levels
// solved, down is refused, though open levels lie further down and to the
// side, within a walk over open neighbours.
TEST_F(Relock, OnAnOrdinaryMapAStepTowardsAGapIsRefusedWithoutSound) {
    startCampaign(shippedFile("levels/all.lvls"));
    complete(levelNamed("LET'S GO"));
    complete(levelNamed("TOGETHER"));
    openMap();
    update(240);
    LevelPack& r = room();
    const LevelButton& handshake = *r.buttons.at(static_cast<size_t>(levelNamed("HANDSHAKE")));
    ASSERT_TRUE(handshake.active);
    const platform::Point at(handshake.ix, handshake.iy);
    LevelPack::keyboardPosition(1) = at;
    r.updateKeyboardButton();
    tap(leveltest::DOWN);
    EXPECT_EQ(LevelPack::keyboardPosition(1).x, at.x);
    EXPECT_EQ(LevelPack::keyboardPosition(1).y, at.y);
    EXPECT_EQ(LevelPack::keyboardSelected.get(), &handshake);

    // A step onto the open neighbour goes.
    tap(leveltest::LEFT);
    EXPECT_EQ(LevelPack::keyboardPosition(1).x, at.x - 1);
}

// Islands of open levels on the shipped map: the cursor crosses a gap only
// towards an island that no walk over open neighbours reaches, and only by
// the key that points at it (the level lies at least as far ahead as
// aside); otherwise the step is refused. Each row: the levels solved, where
// the cursor stands, the key, and where the cursor ends.
TEST_F(Relock, TheCursorCrossesAGapOnlyTowardsAnIslandItsKeyPointsAt) {
    startCampaign(shippedFile("levels/all.lvls"));
    struct Row {
        const char* solved[2];
        const char* from;
        int key;
        const char* to;
    };
    for (const Row& row : {
             // SHOVE's island lies three columns right of TOGETHER and one
             // row down: right reaches it, down does not.
             Row{{"LET'S GO", "SHOVE"}, "TOGETHER", leveltest::DOWN, "TOGETHER"},
             Row{{"LET'S GO", "SHOVE"}, "TOGETHER", leveltest::RIGHT, "NUDGE"},
             Row{{"LET'S GO", "SHOVE"}, "TRIPOD", leveltest::RIGHT, "SHOVE"},
             Row{{"LET'S GO", "SHOVE"}, "SHOVE", leveltest::LEFT, "TRIPOD"},
             Row{{"LET'S GO", "SHOVE"}, "SHOVE", leveltest::UP, "NUDGE"},
             // No island: every open level is a walk away.
             Row{{"LET'S GO", "TOGETHER"}, "HANDSHAKE", leveltest::DOWN, "HANDSHAKE"},
         }) {
        SCOPED_TRACE(std::string(row.from) + ", key " + std::to_string(row.key));
        G::saveData->completed.clear();
        for (const char* name : row.solved) complete(levelNamed(name));
        LevelPack::resetKeyboard();
        openMap();
        update(240);
        LevelPack& r = room();
        const LevelButton& from = *r.buttons.at(static_cast<size_t>(levelNamed(row.from)));
        ASSERT_TRUE(from.active);
        LevelPack::keyboardPosition(1) = platform::Point(from.ix, from.iy);
        r.updateKeyboardButton();
        tap(row.key);
        const platform::Point& at = LevelPack::keyboardPosition(1);
        EXPECT_EQ(r.levelAt(static_cast<int>(at.x), static_cast<int>(at.y)), levelNamed(row.to));
    }
}

// Any scattering of solved levels over the shipped map leaves every open
// level within the cursor's reach.
TEST_F(Relock, TheCursorReachesEveryOpenLevelWhereverTheSolvedLevelsLie) {
    startCampaign(shippedFile("levels/all.lvls"));
    std::mt19937 random(20261212);
    const int mapLevels = static_cast<int>(LevelData::levels.size()) - 11; // the bonus row stays hidden
    for (int trial = 0; trial < 25; ++trial) {
        G::saveData->completed.clear();
        std::string solved;
        for (int n = 1 + trial % 5; n > 0; --n) {
            const int level = std::uniform_int_distribution<int>(2, mapLevels)(random);
            complete(level);
            solved += " " + std::to_string(level);
        }
        SCOPED_TRACE("solved:" + solved);
        LevelPack::resetKeyboard();
        openMap();
        EXPECT_EQ(unreachableOpenLevels(), std::set<int>{});
    }
}

} // namespace
