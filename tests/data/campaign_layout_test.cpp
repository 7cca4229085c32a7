// The shipped campaign, read through the game's own reader: the map must
// open step by step from the start level to every level, doors must join
// real neighbours, and the bonus rows must appear only once the map is done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/LevelData.h"
#include "data/UnlockTester.h"
#include "support/TestFiles.h"

namespace {

using testsupport::sourceFile;

using Cell = std::pair<int, int>;

// Loads the shipped level pack before each test and plays on it through a set of completion marks.
// A failed assertion in SetUp keeps the test body from running, so the tests can use map without
// checking it.
class Campaign : public ::testing::Test {
protected:
    void SetUp() override {
        LevelData::assetFolder = std::string(QUORVANE_SOURCE_DIR) + "/assets";
        ASSERT_TRUE(LevelData::readLevelPack(sourceFile("assets/levels/all.lvls")));
        ASSERT_GE(LevelData::levelPacks.size(), 3u);
        // Pack 1 is the campaign layout and the coloured packs start at 2, hence the minimum of
        // three. The pointer does not own the pack: it is good until the registry is read again.
        map = LevelData::levelPacks[1].get();
        ASSERT_TRUE(map->layout.has_value());
        // The context points at the fixture's own marks, so a level marked by complete counts in
        // the next call of open. Each test gets a new fixture and starts with no marks.
        context.completed = &marks;
    }

    // Gives the level number in a cell, or 0 for an empty one.
    int levelAt(Cell c) const { return map->layout->get(c.first, c.second); }
    // The bonus rows are the lowest ones: with a height of 10 and a bonus height of 2, rows 8 and
    // 9.
    bool bonusRow(Cell c) const { return c.second >= map->layout->height() - map->bonusLevelsHeight; }

    // Lists the occupied cells of one part of the map, row by row. The calls with false and true
    // together cover each occupied cell exactly once.
    std::vector<Cell> cells(bool bonus) const {
        std::vector<Cell> out;
        for (int y = 0; y < map->layout->height(); ++y)
            for (int x = 0; x < map->layout->width(); ++x)
                if (levelAt({x, y}) != 0 && bonusRow({x, y}) == bonus) out.push_back({x, y});
        return out;
    }

    bool open(Cell c) { return UnlockTester::testUnlocked(c.first, c.second, context); }
    // Marks are kept by the level's md5, not by its number or place. The cell must hold a level,
    // as entry 0 of levels is not one.
    void complete(Cell c) { marks[LevelData::levels[static_cast<std::size_t>(levelAt(c))]->md5] = 1; }

    const LevelDataLevelPack* map = nullptr;
    CompletionMarks marks;
    MapContext context;
};

TEST_F(Campaign, EveryLevelStandsOnceOnTheMapInAColouredPack) {
    std::set<int> placed;
    for (bool bonus : {false, true})
        for (Cell c : cells(bonus)) {
            EXPECT_TRUE(placed.insert(levelAt(c)).second) << "level " << levelAt(c) << " stands twice";
            // Groups 0 and 1 are no coloured packs: 0 means no pack and 1 is the layout itself.
            EXPECT_GE(LevelData::getGroup(levelAt(c)), 2) << "level " << levelAt(c) << " has no pack";
        }
    // With repeats ruled out above, equal counts mean that no level is missing from the map. Entry
    // 0 is taken off because it is not a level.
    EXPECT_EQ(placed.size(), LevelData::levels.size() - 1);
    // The equality above would also hold for a shortened level file, so the least number of levels
    // is checked separately.
    EXPECT_GE(placed.size(), 102u);
    EXPECT_TRUE(placed.contains(5));
    EXPECT_TRUE(placed.contains(102));

    std::set<std::string> names;
    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) names.insert(LevelData::levels[n]->name);
    for (const char* label : {"LET'S GO", "PUSH", "CELL"}) EXPECT_TRUE(names.contains(label)) << label;
    bool multiple = false;
    for (const auto& pack : LevelData::levelPacks) multiple = multiple || pack->name == "Multiple molecules";
    EXPECT_TRUE(multiple);
}

TEST_F(Campaign, DoorsJoinNeighboursOfDifferentPacks) {
    ASSERT_TRUE(map->hasDoors);
    std::set<const LevelDataDoorInfo*> doors;
    for (const auto& [key, door] : map->doors) {
        // A door is filed under two keys, one for each direction; collecting pointers keeps it
        // once.
        doors.insert(door.get());
        const Cell a{door->ix1, door->iy1};
        const Cell b{door->ix2, door->iy2};
        // The distances along both axes must add up to 1: a diagonal neighbour would give 2 and a
        // door from a cell to itself 0.
        EXPECT_EQ(std::abs(a.first - b.first) + std::abs(a.second - b.second), 1) << key;
        ASSERT_NE(levelAt(a), 0) << key;
        ASSERT_NE(levelAt(b), 0) << key;
        EXPECT_NE(LevelData::getGroup(levelAt(a)), LevelData::getGroup(levelAt(b))) << key;
        EXPECT_FALSE(bonusRow(a) || bonusRow(b)) << key;
    }
    // Every coloured pack of the map but the start level's is entered by a door.
    std::set<int> entered = {LevelData::getGroup(map->startLevel)};
    for (const LevelDataDoorInfo* door : doors) {
        entered.insert(LevelData::getGroup(levelAt({door->ix1, door->iy1})));
        entered.insert(LevelData::getGroup(levelAt({door->ix2, door->iy2})));
    }
    for (Cell c : cells(false)) EXPECT_TRUE(entered.contains(LevelData::getGroup(levelAt(c)))) << levelAt(c);
}

// Solving whatever is open, round after round, opens the whole map from the
// start level alone; the bonus rows show only after the last map level.
TEST_F(Campaign, TheUnlockRuleOpensTheMapStepByStep) {
    const std::vector<Cell> main = cells(false);
    const std::vector<Cell> bonus = cells(true);
    // Without bonus levels the last check of this test would say nothing.
    ASSERT_FALSE(bonus.empty());

    std::vector<Cell> first;
    for (Cell c : main)
        if (open(c)) first.push_back(c);
    // With no marks set, a single cell may be open.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(levelAt(first[0]), map->startLevel);

    std::set<Cell> done;
    for (int round = 0; done.size() < main.size(); ++round) {
        ASSERT_FALSE(LevelData::bonusLevelsVisible(context));
        // The open cells are gathered before any is completed. Marking them during the scan would
        // let cells further on open in the same round and blur the steps.
        std::vector<Cell> opened;
        for (Cell c : main)
            if (!done.contains(c) && open(c)) opened.push_back(c);
        // A round must open something new, which also guarantees that the loop ends.
        ASSERT_FALSE(opened.empty()) << done.size() << " of " << main.size() << " levels open, then nothing";
        for (Cell c : opened) {
            complete(c);
            done.insert(c);
        }
    }
    EXPECT_TRUE(LevelData::bonusLevelsVisible(context));
    EXPECT_FALSE(LevelData::allBonusLevelsCompleted(&marks));
}

// Hydrogen variants are campaign levels, listed by the same text.
TEST_F(Campaign, HydrogenVariantsAreCampaignLevels) {
    std::set<std::string> identities;
    // Counting starts at 1 because entry 0 holds no level.
    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) identities.insert(LevelData::levels[n]->md5);
    std::istringstream lines(sourceFile("assets/levels/HYDROGEN.lvls"));
    std::set<std::string> variants;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const LevelData level(line);
        EXPECT_TRUE(identities.contains(level.md5)) << line;
        variants.insert(level.md5);
    }
    // The set counts different levels, not lines, and this also fails if the list turns out empty
    // and the loop checked nothing.
    EXPECT_GE(variants.size(), 13u);
}

// The credits roll shows a picture of each molecule the player made: every
// picture holds its molecule's atoms, and every molecule a campaign level is
// named after has one.
TEST_F(Campaign, EveryMoleculeMadeHasACreditsPicture) {
    std::map<std::string, std::string> pictures; // name → picture's formula
    std::istringstream lines(sourceFile("assets/text/completed-molecules.txt"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string name = line.substr(0, tab);
        const LevelData picture(line.substr(tab + 1));
        pictures[name] = LevelData::trim(picture.atomCounts);
        const std::shared_ptr<LevelDataFact>* fact = LevelData::moleculeFacts.find(name);
        ASSERT_NE(fact, nullptr) << name << " is not in the science text";
        // The fact's formula is reordered first so that both sides are spelled alike: in the Hill
        // system ammonia is H3N, not NH3.
        EXPECT_EQ(pictures[name], LevelData::toHillSystem((*fact)->formula)) << name;
    }
    EXPECT_TRUE(pictures.contains("MOLECULE_HELIUM"));

    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) {
        const std::string& formula = LevelData::levels[n]->atomCounts;
        // A formula with helium is looked up as plain He, however many atoms it has.
        const std::string key = formula.find("He") != std::string::npos ? "He" : formula;
        const std::string* name = LevelData::moleculeNames.find(key);
        ASSERT_NE(name, nullptr) << "level " << n << " makes " << formula << ", which has no name";
        if (LevelData::ambiguousMolecules.contains(key)) continue; // decided by shape when solved
        // A name can list several molecules joined by dots. For A.B the first pass takes A, the
        // second finds no further dot, takes B up to the end and stops the loop; dot starts at 0
        // only to let the first pass run.
        for (std::size_t start = 0, dot = 0; dot != std::string::npos; start = dot + 1) {
            dot = name->find('.', start);
            const std::string part = name->substr(start, dot - start);
            EXPECT_TRUE(pictures.contains(part)) << "level " << n << " makes " << part;
        }
    }
}

} // namespace
