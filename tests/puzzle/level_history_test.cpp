/*
 * Checks how a level takes steps back: the timing of reset playback and of a held undo key, undo
 * with nothing left to undo, and reset once a level is solved. The timing tests fill the history
 * directly through the rules and then count updates of the virtual clock, while the other two play
 * real moves. Each test needs its pack started before it opens level 1.
 */
#include "puzzle/level_fixture.h"

#include "rules/ResetSchedule.h"

using namespace leveltest;

namespace {

// The oxygen sits below column 2, so the player's first step right brings it alongside and bonds
// the two; the wall under the oxygen then refuses a step down.
const std::vector<std::string> CORRIDOR = {"#######", "#H....#", "#.o...#", "#######"};

class LevelHistory : public LevelTest {
protected:
    // Records steps straight through the rules, as many as a test needs,
    // without playing each one.
    void record(Level& level, int steps) {
        // Alternating right and left keeps the player between columns 1 and 2, so a short corridor
        // can supply any number of steps.
        for (int i = 0; i < steps; ++i) level.puzzle.step(i % 2 == 0 ? RIGHT : LEFT);
        level.syncFromRules(true);
    }
};

TEST_F(LevelHistory, ResetPlaysBackAtItsFixedSpeeds) {
    struct Case {
        int steps;
        int updates; // until the level stands as it started
    };
    // 4 updates a step below 10 steps, 3 below 20, 2 below 40, else 1;
    // beyond 90 steps only one in every floor(n / 90) + 1 is animated.
    const Case cases[] = {{9, 36}, {10, 30}, {39, 78}, {40, 40}, {90, 90}, {91, 45}, {180, 60}};
    startWithPack({levelString(CORRIDOR)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Level& level = openNumber(1);
        record(level, c.steps);
        ASSERT_EQ(level.puzzle.history().undoStack().size(), static_cast<size_t>(c.steps));
        const rules::ResetSchedule schedule = rules::ResetSchedule::forSteps(c.steps);
        const auto animated = std::count(schedule.animated.begin(), schedule.animated.end(), true);
        // For 91 steps, one in 2 is animated: 45 animated steps at 1 update each give 45.
        EXPECT_EQ(animated * schedule.updatesPerStep, c.updates);

        tap(RESET);
        EXPECT_TRUE(level.history->resetting);
        // The update inside tap has already started the reset and is not counted; the cap of 1000
        // makes a reset that never ends fail instead of hang.
        int updates = 0;
        while (level.history->resetting && updates < 1000) {
            update();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_TRUE(level.puzzle.history().undoStack().empty());
        // The lookup also checks the position, since atomAt throws when no atom stands exactly on
        // that cell.
        EXPECT_EQ(atomAt(level, 1, 1).isPlayer, true) << "every atom is back where it started";
        EXPECT_TRUE(level.canMove);
        EXPECT_TRUE(G::saveData->hasUsedReset);
    }
}

TEST_F(LevelHistory, HeldUndoRepeatsFromThe36thUpdateOnceTheLevelIsIdle) {
    startWithPack({levelString(CORRIDOR)});
    Level& level = openNumber(1);
    // Six steps outlast the five undos expected, so the history never runs dry while the key is
    // held.
    record(level, 6);
    press(UNDO);
    std::vector<int> undoneAt;
    size_t size = level.puzzle.history().undoStack().size();
    for (int u = 1; u <= 60; ++u) {
        update();
        const size_t now = level.puzzle.history().undoStack().size();
        if (now < size) undoneAt.push_back(u);
        size = now;
    }
    release(UNDO);
    // After the repeat at 36, the undos come 8 updates apart.
    EXPECT_EQ(undoneAt, (std::vector<int>{1, 36, 44, 52, 60}));
    EXPECT_TRUE(G::saveData->hasUsedUndo);
}

TEST_F(LevelHistory, UndoBeyondTheFirstStepLeavesTheLevelIdle) {
    startWithPack({levelString(CORRIDOR)});
    Level& level = openNumber(1);
    move(RIGHT);
    move(DOWN);
    EXPECT_EQ(level.state().atom(atomAt(level, 2, 2).id).bonds.size(), 1) << "the player bonded to the oxygen";
    // Only the step right was recorded, so the last two of these three undos find an empty
    // history.
    for (int i = 0; i < 3; ++i) {
        tap(UNDO);
        update(9);
    }
    EXPECT_TRUE(level.canMove);
    EXPECT_TRUE(level.lifetimeBonds().empty());
    Atom& player = atomAt(level, 1, 1);
    EXPECT_TRUE(level.state().atom(player.id).bonds.empty());
    EXPECT_EQ(player.electronsVisible, 1);
}

TEST_F(LevelHistory, ResetOnASolvedLevelStartsItAgain) {
    const std::string water = levelString({"######", "#H.oh#", "######"});
    startWithPack({water});
    // Solved before in this slot: the reset prompt stays after the solve.
    G::saveData->completed[LevelData(water).md5] = 1;
    Level& level = openNumber(1);
    move(RIGHT);
    ASSERT_TRUE(level.completed);
    tap(RESET);
    update();
    // Reset here swaps in a new Level with the same number instead of playing the steps back.
    Level& again = current();
    EXPECT_NE(&again, &level);
    EXPECT_EQ(again.id, 1);
    EXPECT_FALSE(again.completed);
}

} // namespace
