// Bonding, player switching and completion between steps.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "rules/Direction.h"
#include "rules/Puzzle.h"
#include "rules/Rules.h"

namespace {

struct BondCase {
    const char* name;
    fixture::Level level;
    const char* moves;
    std::vector<std::string> after;
};

void PrintTo(const BondCase& c, std::ostream* os) { *os << c.name; }

const BondCase kCases[] = {
    // The players come first and carbon has electrons for both.
    {"carbon between two player hydrogens takes both", {{"######", "#H.H.#", "#.c..#", "######"}}, "D",
     {"# # # # # #", "", "# . . . . #", "", "# H-c-H . #", "", "# # # # # #"}},
    // Oxygen has two electrons for three neighbours: the player, then
    // carbon, then the first hydrogen in the list.
    {"short electrons go to players, then carbon", {{"#####", "#.O.#", "#h.c#", "#.h.#", "#####"}}, "D",
     {"# # # # #", "", "# . . . #", "", "# h-O-c #", "", "# . h . #", "", "# # # # #"}},
    // The hydrogen on the right is already bonded to its neighbour.
    {"only neighbours with a free electron bond", {{"######", "#O.hh#", "#.h..#", "######"}}, "R",
     {"# # # # # #", "", "# . O h-h #", "    |", "# . h . . #", "", "# # # # # #"}},
    {"a bonded pair moving together gets no second bond", {{"#####", "#N..#", "#n..#", "#####"}}, "R",
     {"# # # # #", "", "# . N . #", "    |", "# . n . #", "", "# # # # #"}},
};

class Bonding : public testing::TestWithParam<BondCase> {};

TEST_P(Bonding, EndsAsPictured) {
    const BondCase& c = GetParam();
    rules::Puzzle puzzle(fixture::board(c.level));
    for (const char* m = c.moves; *m; ++m) ASSERT_TRUE(puzzle.step(rules::directionFromLetter(*m)).accepted);
    EXPECT_EQ(fixture::picture(puzzle.board(), puzzle.state(), static_cast<int>(c.level.rows[0].size()),
                               static_cast<int>(c.level.rows.size())),
              c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, Bonding, testing::ValuesIn(kCases));

TEST(Atoms, IdsFollowTheColumnMajorScan) {
    rules::Puzzle puzzle(fixture::board({{"#####", "###e#", "#####", "#####", "#####", "#e###"}}));
    EXPECT_EQ(fixture::idAt(puzzle.state(), 1, 5), 0);
    EXPECT_EQ(fixture::idAt(puzzle.state(), 3, 1), 1);
}

TEST(OrderAtoms, PlayersThenCarbonNitrogenOxygenThenTheRest) {
    // Column-major ids: h0 o1 c2 n3 H4 o5 c6 h7.
    rules::Puzzle puzzle(fixture::board({{"#########", "#hocnHoch#"}}));
    EXPECT_EQ(puzzle.state().order, (std::vector<std::uint8_t>{4, 6, 2, 3, 5, 1, 0, 7}));
}

TEST(StartingLayout, BondsSilentlyAndIsNotSolvedUntilAStep) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#Hh.#", "#...#", "#####"}}));
    const rules::PuzzleState& s = puzzle.state();
    EXPECT_EQ(s.atom(0).bonds.size(), 1);
    EXPECT_EQ(s.lifetimeBonds.size(), 1u);
    EXPECT_FALSE(puzzle.completed());
    const rules::StepResult& r = puzzle.step(rules::DOWN);
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.end.completed);
    EXPECT_TRUE(puzzle.completed());
    EXPECT_EQ(puzzle.step(rules::UP).reason, rules::BlockReason::SOLVED);
}

TEST(PlayerSwitch, AFreeAtomOnASwitcherHandsOverControl) {
    // The player helium pushes the hydrogen onto the switcher: the hydrogen
    // becomes the player and the helium a free atom.
    rules::Puzzle puzzle(fixture::board({{"#####", "#Eh+#", "#####"}}));
    const int helium = fixture::idAt(puzzle.state(), 1, 1);
    const int hydrogen = fixture::idAt(puzzle.state(), 2, 1);
    const rules::StepResult& r = puzzle.step(rules::RIGHT);
    ASSERT_TRUE(r.accepted);
    EXPECT_TRUE(r.end.switchedPlayers);
    EXPECT_EQ(r.end.becamePlayer, std::vector<int>{hydrogen});
    EXPECT_EQ(r.end.stoppedBeingPlayer, std::vector<int>{helium});
    EXPECT_TRUE(puzzle.state().atom(hydrogen).isPlayer);
    EXPECT_FALSE(puzzle.state().atom(helium).isPlayer);
    EXPECT_EQ(puzzle.state().order.front(), hydrogen);
}

TEST(PlayerSwitch, APlayerOnASwitcherChangesNothing) {
    rules::Puzzle puzzle(fixture::board({{"#####", "#E+.#", "#e..#", "#####"}}));
    const rules::StepResult& r = puzzle.step(rules::RIGHT);
    ASSERT_TRUE(r.accepted);
    EXPECT_FALSE(r.end.switchedPlayers);
    EXPECT_TRUE(puzzle.state().atom(fixture::idAt(puzzle.state(), 2, 1)).isPlayer);
}

TEST(Bonders, ASecondBonderPairWithoutElectronsIsDropped) {
    rules::PuzzleState s = rules::Rules::initialState(*fixture::board({{"#####", "#Nn.#", "#####"}}));
    // Two candidate pairs on the same bond: the nitrogens have two free
    // electrons each, so both fit; a third does not.
    std::vector<rules::AtomPair> pairs = {{0, 1, 5}, {1, 0, 6}, {0, 1, 7}};
    std::vector<int> used = {5, 6, 7};
    rules::Rules::checkBonders(s, pairs, used);
    EXPECT_EQ(pairs.size(), 2u);
    EXPECT_EQ(used, (std::vector<int>{5, 6}));
}

} // namespace
