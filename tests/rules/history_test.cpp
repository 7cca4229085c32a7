// Undo, redo and reset as state operations.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "rules/Direction.h"
#include "rules/Puzzle.h"
#include "rules/ResetSchedule.h"

namespace {

// A player helium, a switcher and three free hydrogens: Y at the top, C, and
// X beside the player. Moving left pushes X onto the switcher, which makes X
// the player and re-sorts the atom list.
const fixture::Level kSwitchLevel{{"######", "##h###", "#..h.#", "#+hE.#", "######"}};

rules::Puzzle play(const fixture::Level& level, const char* moves) {
    rules::Puzzle puzzle(fixture::board(level));
    for (const char* m = moves; *m; ++m) puzzle.step(rules::directionFromLetter(*m));
    return puzzle;
}

TEST(Undo, ReturnsExactlyToTheEarlierStateAfterAPlayerSwitch) {
    rules::Puzzle puzzle(fixture::board(kSwitchLevel));
    const rules::PuzzleState start = puzzle.state();
    ASSERT_TRUE(puzzle.step(rules::LEFT).end.switchedPlayers);
    ASSERT_NE(puzzle.state().order, start.order);
    ASSERT_NE(puzzle.undo(), nullptr);
    EXPECT_EQ(puzzle.state(), start); // positions, bonds, players and the atom order
}

TEST(Undo, AFormerPlayerDoesNotKeepItsBondingPriority) {
    // After undoing the switch, the helium walks round and pushes hydrogen C
    // between Y (above) and X (below). Y comes first in the atom list of the
    // level as it starts, so Y gets C's electron; had the list kept X at the
    // front from the undone switch, X would take it.
    rules::Puzzle puzzle(fixture::board(kSwitchLevel));
    const int y = fixture::idAt(puzzle.state(), 2, 1);
    const int x = fixture::idAt(puzzle.state(), 2, 3);
    const int c = fixture::idAt(puzzle.state(), 3, 2);
    puzzle.step(rules::LEFT);
    puzzle.undo();
    for (int d : {rules::RIGHT, rules::UP, rules::LEFT}) ASSERT_TRUE(puzzle.step(d).accepted);
    EXPECT_EQ(puzzle.state().atom(c).x, 2);
    EXPECT_TRUE(puzzle.state().atom(y).bonds.contains(c));
    EXPECT_TRUE(puzzle.state().atom(x).bonds.empty());
}

TEST(Undo, RedoReplaysTheStepExactly) {
    rules::Puzzle puzzle(fixture::board(kSwitchLevel));
    puzzle.step(rules::LEFT);
    const rules::PuzzleState after = puzzle.state();
    puzzle.undo();
    ASSERT_NE(puzzle.redo(), nullptr);
    EXPECT_EQ(puzzle.state(), after);
    EXPECT_EQ(puzzle.redo(), nullptr);
    EXPECT_EQ(puzzle.state(), after);
}

TEST(Undo, ANewStepEmptiesTheRedoStack) {
    rules::Puzzle puzzle = play(kSwitchLevel, "RR");
    puzzle.undo();
    ASSERT_EQ(puzzle.history().redoStack().size(), 1u);
    puzzle.step(rules::LEFT);
    EXPECT_TRUE(puzzle.history().redoStack().empty());
}

TEST(Undo, RestoresBondsCutBySplitters) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#H..#", "#h..#", "#####"}, {{2, 2}}}));
    const rules::PuzzleState start = puzzle.state();
    ASSERT_TRUE(puzzle.step(rules::RIGHT).split);
    EXPECT_TRUE(puzzle.state().lifetimeBonds.empty());
    puzzle.undo();
    EXPECT_EQ(puzzle.state(), start);
}

TEST(Undo, WithNothingToUndoOnlyEmptiesTheLifetimeBonds) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#Hh.#", "#...#", "#####"}}));
    ASSERT_EQ(puzzle.state().lifetimeBonds.size(), 1u);
    EXPECT_EQ(puzzle.undo(), nullptr);
    EXPECT_TRUE(puzzle.state().lifetimeBonds.empty());
    EXPECT_EQ(puzzle.state().atom(0).bonds.size(), 1);
}

TEST(Reset, RewindsEveryStepOntoTheRedoStack) {
    rules::Puzzle puzzle(fixture::board(kSwitchLevel));
    rules::PuzzleState start = puzzle.state();
    for (int d : {rules::LEFT, rules::UP, rules::RIGHT}) puzzle.step(d);
    const auto outcome = puzzle.reset();
    EXPECT_FALSE(outcome.restarted);
    EXPECT_EQ(outcome.steps, 3);
    EXPECT_EQ(outcome.schedule.updatesPerStep, 4);
    EXPECT_TRUE(puzzle.history().undoStack().empty());
    EXPECT_EQ(puzzle.history().redoStack().size(), 3u);
    start.lifetimeBonds.clear(); // the closing undo empties them
    EXPECT_EQ(puzzle.state(), start);
}

TEST(Reset, WithNothingToUndoChangesNothing) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#Hh.#", "#...#", "#####"}}));
    const rules::PuzzleState start = puzzle.state();
    EXPECT_EQ(puzzle.reset().steps, 0);
    EXPECT_EQ(puzzle.state(), start);
}

TEST(Reset, OnASolvedLevelRestartsIt) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#Hh.#", "#...#", "#####"}}));
    const rules::PuzzleState start = puzzle.state();
    ASSERT_TRUE(puzzle.step(rules::DOWN).end.completed);
    EXPECT_TRUE(puzzle.reset().restarted);
    EXPECT_EQ(puzzle.state(), start);
    EXPECT_TRUE(puzzle.history().undoStack().empty());
    EXPECT_TRUE(puzzle.history().redoStack().empty());
}

TEST(Undo, ClosesAPendingStepFirst) {
    rules::Puzzle puzzle(fixture::board(kSwitchLevel));
    const rules::PuzzleState start = puzzle.state();
    ASSERT_TRUE(puzzle.beginStep(rules::RIGHT).accepted);
    ASSERT_NE(puzzle.undo(), nullptr);
    EXPECT_EQ(puzzle.state(), start);
}

struct ScheduleCase {
    int steps;
    int updatesPerStep;
    int skip;
    const char* firstAnimated; // the first steps: 'a' animated, 's' applied at once
};

TEST(ResetSchedule, SpeedsUpAndSkipsWithLongHistories) {
    const ScheduleCase cases[] = {
        {9, 4, 0, "aaa"},  {10, 3, 0, "aaa"}, {19, 3, 0, "aaa"}, {20, 2, 0, "aaa"},  {39, 2, 0, "aaa"},
        {40, 1, 0, "aaa"}, {90, 1, 0, "aaa"}, {91, 1, 1, "sasa"}, {180, 1, 2, "ssass"}, {200, 1, 2, "ssassa"},
    };
    for (const ScheduleCase& c : cases) {
        const rules::ResetSchedule s = rules::ResetSchedule::forSteps(c.steps);
        EXPECT_EQ(s.updatesPerStep, c.updatesPerStep) << c.steps;
        EXPECT_EQ(s.skip, c.skip) << c.steps;
        ASSERT_EQ(s.animated.size(), static_cast<std::size_t>(c.steps));
        std::string first;
        for (std::size_t i = 0; c.firstAnimated[i]; ++i) first += s.animated[i] ? 'a' : 's';
        EXPECT_EQ(first, c.firstAnimated) << c.steps;
    }
    EXPECT_TRUE(rules::ResetSchedule::forSteps(0).animated.empty());
}

} // namespace
