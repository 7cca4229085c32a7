#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/LevelData.h"
#include "data/UnlockTester.h"

using datatest::plainLevel;

namespace {

// Campaign layout, packs A (group 2) and B (group 3):
//
//   1A  2A  3B  7A
//   4A  5B  6B
//
// Doors: 2→3, 4→5 and 2→5; none between 3 and 7.
class Unlock : public datatest::RegistryTest {
protected:
    void read(bool withDoors) {
        std::string text = "LEVELPACK VERSION 3\n\n";
        for (int i = 1; i <= 7; ++i) {
            text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
        }
        text += "\n4\t2\t1\n1\t2\t3\t7\n4\t5\t6\n";
        if (withDoors) {
            text += "2,0,x;1,1,x;1,1,y\n";
        }
        text += "\nA\n111111\t222222\n1,2,4,7\n\nB\n333333\t444444\n3,5,6\n";
        ASSERT_TRUE(LevelData::readLevelPack(text));
        context.completed = &marks;
    }

    void SetUp() override {
        RegistryTest::SetUp();
        read(true);
    }

    void complete(std::initializer_list<int> levels) {
        for (const int n : levels) {
            marks[LevelData::levels[static_cast<std::size_t>(n)]->md5] = 1;
        }
    }

    // The cell of level n in the layout above.
    static std::pair<int, int> cell(int n) {
        const std::pair<int, int> cells[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}};
        return cells[n];
    }

    bool unlocked(int n) { return UnlockTester::testUnlocked(cell(n).first, cell(n).second, context); }

    CompletionMarks marks;
    MapContext context;
};

TEST_F(Unlock, StartLevelAndNeighboursInOnePack) {
    EXPECT_TRUE(unlocked(1));
    for (int n = 2; n <= 7; ++n) {
        EXPECT_FALSE(unlocked(n)) << n;
    }
    complete({1});
    EXPECT_TRUE(unlocked(2));
    EXPECT_TRUE(unlocked(4));
    EXPECT_FALSE(unlocked(5)); // across packs only through a door
    EXPECT_FALSE(unlocked(3));
}

TEST_F(Unlock, EmptyCellsNeverOpenFromNeighbours) {
    complete({1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(UnlockTester::testUnlocked(3, 1, context));
    EXPECT_FALSE(UnlockTester::testUnlocked(-1, 0, context));
    EXPECT_FALSE(UnlockTester::testUnlocked(50, 50, context));

    // A map without a level has no start level; its empty cells stay shut.
    ASSERT_TRUE(LevelData::readLevelPack("LEVELPACK VERSION 3\n\nL\t" + plainLevel(1) + "\n\n2\t1\n0\t0\n"));
    EXPECT_EQ(LevelData::levelPacks[1]->startLevel, 0);
    EXPECT_FALSE(UnlockTester::testUnlocked(0, 0, context));
}

TEST_F(Unlock, DoorsOpenAcrossPacks) {
    complete({2});
    EXPECT_TRUE(unlocked(3));  // door from a solved level
    complete({3});
    EXPECT_FALSE(unlocked(7)); // solved neighbour of another pack, no door
    // Level 5 has doors from 2 (solved) and from 4 (not): it stays locked.
    EXPECT_FALSE(unlocked(5));
    complete({4});
    EXPECT_TRUE(unlocked(5));
}

TEST_F(Unlock, LevelJustCompletedOpensOnlyAfterItIsShown) {
    complete({1, 2});
    context.levelJustCompleted = true;
    context.cursorCell = std::pair<double, double>{1, 0}; // level 2 was just solved

    EXPECT_FALSE(unlocked(3)); // only level 2 opens it
    EXPECT_TRUE(UnlockTester::onlyTemporarilyLocked);

    EXPECT_TRUE(unlocked(4)); // level 1 opens it as well
    EXPECT_FALSE(UnlockTester::onlyTemporarilyLocked);

    EXPECT_FALSE(unlocked(6)); // locked for good
    EXPECT_FALSE(UnlockTester::onlyTemporarilyLocked);

    context.levelJustCompleted = false;
    EXPECT_TRUE(unlocked(3));
}

TEST_F(Unlock, ArrangerAndUnlockAllOpenEveryCell) {
    for (const bool editing : {true, false}) {
        MapContext open = context;
        open.editing = editing;
        open.unlockall = !editing;
        for (int n = 1; n <= 7; ++n) {
            EXPECT_TRUE(UnlockTester::testUnlocked(cell(n).first, cell(n).second, open)) << n;
        }
        EXPECT_TRUE(UnlockTester::testUnlocked(3, 1, open));
        EXPECT_TRUE(UnlockTester::testUnlocked(-5, 40, open));
    }
}

TEST_F(Unlock, WithoutDoorsTheLastNeighbourOfAnotherPackDecides) {
    read(false);
    complete({2});
    // Level 3: left is 2 (solved), right is 7 (not solved): 7 is asked last.
    EXPECT_FALSE(unlocked(3));
    complete({7});
    EXPECT_TRUE(unlocked(3));
}

} // namespace
