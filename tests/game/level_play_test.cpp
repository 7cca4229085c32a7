/*
 * Plays small levels by key and counts updates, which pins down the timing of a step: the update
 * that takes the key starts it and the next 12 animate it. Each test starts a game from level
 * strings, then drives the level with tap, press, release, move and update. Positions advance 60
 * for each cell, so column 1 is at x 90 and column 2 at 150.
 */
#include "level_fixture.h"

#include "engine/utils/Ease.h"
#include "levelselect/Menu.h"
#include "puzzle/LevelResults.h"

using namespace leveltest;
using net::reruveruz::utils::Ease;

namespace {

// Water in three steps to the right: the player's hydrogen meets the
// oxygen, then pushes it on to the second hydrogen.
const std::vector<std::string> WATER = {
    "########",
    "#H..o.h#",
    "########",
};

class LevelPlay : public LevelTest {};

TEST_F(LevelPlay, KeysPlayALevelToTheEndAndTheResultsFollow45UpdatesLater) {
    const std::string text = levelString(WATER);
    startWithPack({text}, {"Water"});
    Level& level = openNumber(1);
    EXPECT_EQ(level.label(), "Water");
    const std::string md5 = level.src->md5;
    // The solve is looked up under this md5 below, so an empty one would make that check
    // meaningless.
    ASSERT_FALSE(md5.empty());

    // Two steps take the hydrogen from column 1 to 3, next to the oxygen in column 4.
    move(RIGHT);
    move(RIGHT);
    EXPECT_EQ(atomAt(level, 3, 1).bonds.size(), 1u) << "the player's hydrogen bonded to the oxygen";
    EXPECT_FALSE(level.completed);

    // A tap instead of a move, so that the updates of the last step can be counted here. It brings
    // the oxygen to column 5, beside the hydrogen in column 6.
    tap(RIGHT);
    int solvedAfter = 0;
    while (!level.completed && solvedAfter < 40) {
        update();
        ++solvedAfter;
    }
    ASSERT_TRUE(level.completed);
    EXPECT_EQ(solvedAfter, 12) << "the step's animation lasts 12 updates";
    EXPECT_EQ(level.puzzle.history().undoStack().size(), 3u);

    int resultsAfter = 0;
    while (!level.results && resultsAfter < 100) {
        update();
        ++resultsAfter;
    }
    EXPECT_EQ(resultsAfter, 45);

    ASSERT_TRUE(G::saveData);
    EXPECT_NE(G::saveData->completed[md5], 0) << "the solve is recorded in the active slot";
    EXPECT_TRUE(Level::levelJustCompleted);

    // Solved, the level takes no steps; "select" leaves it for the map.
    move(RIGHT);
    // Still the three steps of the solution: a step refused after the solve leaves no undo entry.
    EXPECT_EQ(level.puzzle.history().undoStack().size(), 3u);
    tap(SELECT);
    update();
    EXPECT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "the campaign map";
}

TEST_F(LevelPlay, AStepAnimatesOver12UpdatesWithQuadOutEasing) {
    startWithPack({levelString(WATER)});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    tap(RIGHT);
    EXPECT_FALSE(level.canMove);
    for (int k = 1; k <= 12; ++k) {
        update();
        SCOPED_TRACE(k);
        // At k = 12 the easing reaches 1 and the atom stands at 90 + 60 = 150, the next cell.
        EXPECT_DOUBLE_EQ(player.x, 90 + 60 * Ease::quadOut(k / 12.0));
        EXPECT_EQ(level.canMove, k == 12);
    }
}

TEST_F(LevelPlay, AKeyPressedDuringTheAnimationRunsWhenItEnds) {
    startWithPack({levelString({"#####", "#H..#", "#...#", "#####"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    tap(RIGHT);
    update(3);
    tap(DOWN);
    // The second tap uses an update itself, so 3 + 1 + 8 = 12 ends the first step. The player is
    // then at x 150 with y still 90, as the step down has only begun.
    update(8);
    EXPECT_EQ(player.x, 150);
    EXPECT_EQ(player.y, 90);
    EXPECT_FALSE(level.canMove) << "the remembered press started the next step as the first one ended";
    update(12);
    EXPECT_EQ(player.y, 150);
}

TEST_F(LevelPlay, ARefusedStepShakesOnlyOnAFreshPress) {
    startWithPack({levelString({"####", "#H.#", "####"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    press(LEFT);
    update();
    EXPECT_EQ(level.buzzer, 5);
    EXPECT_TRUE(player.willMove);
    // Longer than the buzz of 5, so the counter falls below zero unless the held key sets it
    // again.
    update(10);
    EXPECT_LT(level.buzzer, 0) << "holding the key against the wall buzzes once";
    EXPECT_EQ(player.x, 90);
    release(LEFT);
    update();
    tap(LEFT);
    EXPECT_EQ(level.buzzer, 5) << "a new press buzzes again";
}

TEST_F(LevelPlay, HeldKeyRepeatsTheStepAsSoonAsTheLastOneEnds) {
    startWithPack({levelString({"#######", "#H....#", "#######"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    press(RIGHT);
    // One update to start the step and 12 to animate it. The 13th also starts the next step, which
    // is why 12 more are enough to reach 210.
    update(13);
    EXPECT_EQ(player.x, 150);
    EXPECT_FALSE(level.canMove) << "the next step began in the update the first one ended";
    update(12);
    EXPECT_EQ(player.x, 210);
    release(RIGHT);
    update(13);
    EXPECT_EQ(player.x, 270) << "the step under way ends; no other follows";
}

TEST_F(LevelPlay, ALevelStringOpensAsLevelZeroAndRecordsNothing) {
    const std::string text = levelString(WATER);
    Main& m = startGame({"leveldata=" + text});
    main = &m;
    advance(20);
    probeMyInput();
    Level& level = current();
    EXPECT_EQ(level.id, 0);
    EXPECT_EQ(level.label(), "") << "a launched level shows no name";
    move(RIGHT);
    move(RIGHT);
    move(RIGHT);
    EXPECT_TRUE(level.completed);
    update(45);
    EXPECT_TRUE(level.results);
    EXPECT_TRUE(G::saveData->completed.empty());
    // A launched level cannot be left with "exit" or "select".
    tap(EXIT);
    tap(SELECT);
    // Compares addresses: the very same Level must still be the current world, not a reopened one.
    EXPECT_EQ(&current(), &level);
}

} // namespace
