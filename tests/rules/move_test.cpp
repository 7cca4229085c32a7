// Steps as the player sees them: a level, some moves, the picture after.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "rules/Direction.h"
#include "rules/Puzzle.h"

using rules::BlockReason;

namespace {

// Plays short strings of moves on small drawn levels and compares the outcome with a picture. In
// the table, a case's level becomes a Puzzle, each letter becomes one step, and the last
// StepResult is checked along with the final board; results of earlier steps are dropped. The
// tests after the table look at what a picture cannot show: the order of an atom's bonds after a
// refused step, the split of a step into beginStep and endStep, and the order of the pushed atoms.
struct MoveCase {
    const char* name;
    // The drawn rows, then up to three lists of points: splitters, bonders, rotators. Points are
    // lattice corners, not cells: {2, 2} is the corner shared by cells (1,1), (2,1), (1,2) and
    // (2,2).
    fixture::Level level;
    const char* moves;
    // Cell x stands at column 2x, with a bond or a space between neighbours. Every second line
    // holds the vertical bonds and is empty when there are none. Single bonds are - and |, a
    // double one is = or 2.
    std::vector<std::string> after;
    // NONE also says that the last step must be accepted; any other reason says that it must be
    // refused.
    BlockReason lastReason;
    const char* cues; // sound cues of the last step
};

// Joins the cues with single spaces in the fixed order of the add calls, so a table entry must
// list them in that order. The whole string is compared, so an unexpected cue fails a case just as
// a missing one does.
std::string cues(const rules::StepResult& r) {
    std::string out;
    auto add = [&out](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    add(r.split, "split");
    add(r.bonder, "bonder");
    add(r.pushX, "pushX");
    add(r.pushY, "pushY");
    add(r.turned, "turner");
    return out;
}

// A bond meets a piece when its middle sweeps over the piece's corner. In the double-bond splitter
// case, N at (1,1) holds n at (1,2). The first R carries their bond over the bonder at {2, 2} and
// doubles it; the second carries it over the splitter at {3, 2}, which leaves one bond, so n still
// follows to (3,2). Only "split" is expected, because the bonder's cue belonged to the first step.
const MoveCase kCases[] = {
    {"walks onto floor", {{"#####", "#H..#", "#####"}}, "R",
     {"# # # # #", "", "# . H . #", "", "# # # # #"}, BlockReason::NONE, ""},
    {"wall stops the step", {{"###", "#H#", "###"}}, "R",
     {"# # #", "", "# H #", "", "# # #"}, BlockReason::WALL, ""},
    {"the outside of the board is wall", {{"H..", "..."}}, "U",
     {"H . .", "", ". . ."}, BlockReason::WALL, ""},
    {"pushes a row of three", {{"#######", "#Heee.#", "#######"}}, "R",
     {"# # # # # # #", "", "# . H e e e #", "", "# # # # # # #"}, BlockReason::NONE, "pushX"},
    {"a row pushed into a wall stops the step", {{"######", "#Heee#", "######"}}, "R",
     {"# # # # # #", "", "# H e e e #", "", "# # # # # #"}, BlockReason::WALL, ""},
    {"two players side by side into a wall", {{"####", "#EE#", "####"}}, "R",
     {"# # # #", "", "# E E #", "", "# # # #"}, BlockReason::WALL, ""},
    {"a pushed atom pulls its partner", {{"######", "#Eh..#", "#.h..#", "######"}}, "R",
     {"# # # # # #", "", "# . E h . #", "      |", "# . . h . #", "", "# # # # # #"}, BlockReason::NONE,
     "pushX"},
    {"splitter cuts a single bond and the partner stays",
     {{"#####", "#H..#", "#h..#", "#####"}, {{2, 2}}}, "R",
     {"# # # # #", "", "# . H . #", "", "# h . . #", "", "# # # # #"}, BlockReason::NONE, "split"},
    {"bonder doubles a single bond", {{"#####", "#O..#", "#o..#", "#####"}, {}, {{2, 2}}}, "R",
     {"# # # # #", "", "# . O . #", "    2", "# . o . #", "", "# # # # #"}, BlockReason::NONE, "bonder"},
    {"splitter takes one bond of a double and the partner follows",
     {{"######", "#N...#", "#n...#", "######"}, {{3, 2}}, {{2, 2}}}, "RR",
     {"# # # # # #", "", "# . . N . #", "      |", "# . . n . #", "", "# # # # # #"}, BlockReason::NONE,
     "split"},
    {"bonder leaves full atoms alone", {{"#####", "#H..#", "#h..#", "#####"}, {}, {{2, 2}}}, "R",
     {"# # # # #", "", "# . H . #", "    |", "# . h . #", "", "# # # # #"}, BlockReason::NONE, ""},
    {"two bonders, one electron: the first pair in bond order gets it",
     {{"######", "#.o..#", "#.N..#", "#.o..#", "######"}, {}, {{3, 2}, {3, 3}}}, "R",
     {"# # # # # #", "", "# . . o . #", "      |", "# . . N . #", "      2", "# . . o . #", "",
      "# # # # # #"},
     BlockReason::NONE, "bonder"},
    {"rotator swings the partner into the player's old cell",
     {{"#####", "#Hh.#", "#...#", "#####"}, {}, {}, {{2, 2}}}, "D",
     {"# # # # #", "", "# h . . #", "  |", "# H . . #", "", "# # # # #"}, BlockReason::NONE, "turner"},
    {"rotator swings a double bond",
     {{"#######", "#N....#", "#n....#", "#######"}, {}, {{2, 2}}, {{3, 2}}}, "RR",
     {"# # # # # # #", "", "# . n=N . . #", "", "# . . . . . #", "", "# # # # # # #"}, BlockReason::NONE,
     "turner"},
    {"a ring round a rotator turns",
     {{"####", "#Oo#", "#oo#", "####"}, {}, {}, {{2, 2}}}, "R",
     {"# # # #", "", "# o-O #", "  | |", "# o-o #", "", "# # # #"}, BlockReason::NONE, "turner"},
    {"a ring without the rotator is blocked as a block", {{"####", "#Oo#", "#oo#", "####"}}, "R",
     {"# # # #", "", "# O-o #", "  | |", "# o-o #", "", "# # # #"}, BlockReason::WALL, ""},
    {"a ring without the rotator moves as a block", {{"#####", "#Oo.#", "#oo.#", "#####"}}, "R",
     {"# # # # #", "", "# . O-o #", "    | |", "# . o-o #", "", "# # # # #"}, BlockReason::NONE, ""},
    {"two atoms bound for one cell", {{"#####", "#E..#", "#Hh.#", "#...#", "#####"}, {}, {}, {{2, 3}}}, "D",
     {"# # # # #", "", "# E . . #", "", "# H-h . #", "", "# . . . #", "", "# # # # #"},
     BlockReason::SAME_CELL, ""},
    {"a bond that would stretch", {{"#####", "#HoH#", "#...#", "#####"}, {}, {}, {{2, 2}}}, "D",
     {"# # # # #", "", "# H-o-H #", "", "# . . . #", "", "# # # # #"}, BlockReason::BOND_STRETCHED, ""},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, EndsAsPictured) {
    const MoveCase& c = GetParam();
    rules::Puzzle puzzle(fixture::board(c.level));
    const rules::StepResult* last = nullptr;
    for (const char* m = c.moves; *m; ++m) last = &puzzle.step(rules::directionFromLetter(*m));
    // A case with no moves would leave this null; stopping here keeps the checks below from
    // dereferencing it.
    ASSERT_NE(last, nullptr);
    // The width comes from the first row alone, so the rows of a level must be equally long.
    const int width = static_cast<int>(c.level.rows[0].size());
    const int height = static_cast<int>(c.level.rows.size());
    EXPECT_EQ(fixture::picture(puzzle.board(), puzzle.state(), width, height), c.after);
    EXPECT_EQ(last->reason, c.lastReason) << rules::blockReasonName(last->reason);
    EXPECT_EQ(last->accepted, c.lastReason == BlockReason::NONE);
    EXPECT_EQ(cues(*last), c.cues);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "two bonders, one"
// becomes "two_bonders__one". Names must still differ after that replacement.
INSTANTIATE_TEST_SUITE_P(Table, Moves, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

} // namespace

namespace {

// A refused step puts the bonds it cut back at the ends of both lists, so
// the order of an atom's partners can change without any atom moving.
TEST(RefusedStep, PutsCutBondsBackAtTheEnds) {
    // N at (2,2) has a wall on its right and an oxygen above and below. Moving right would take
    // the lower bond over the splitter at {3, 3}, so that bond is cut before the wall refuses the
    // step.
    rules::Puzzle puzzle(fixture::board({{"#####", "#.o.#", "#.N##", "#.o.#", "#####"}, {{3, 3}}}));
    const rules::PuzzleState& s = puzzle.state();
    const int above = fixture::idAt(s, 2, 1);
    const int n = fixture::idAt(s, 2, 2);
    const int below = fixture::idAt(s, 2, 3);
    ASSERT_EQ(s.atom(n).bonds[0], below); // electrons went to the later-found oxygen first
    ASSERT_EQ(s.atom(n).bonds[1], above);

    const rules::StepResult& r = puzzle.step(rules::RIGHT);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.reason, BlockReason::WALL);
    ASSERT_EQ(r.killed.size(), 1u);
    // The cut stays listed in the result even though the bond itself is put back.
    EXPECT_TRUE(r.killed[0].joins(n, below));
    EXPECT_EQ(s.atom(n).bonds.size(), 2);
    // The list was {below, above}. Cutting below leaves {above}, and putting it back at the end
    // gives {above, below}.
    EXPECT_EQ(s.atom(n).bonds[0], above);
    EXPECT_EQ(s.atom(n).bonds[1], below);
    EXPECT_EQ(s.atom(below).bonds.count(n), 1);
    EXPECT_EQ(r.shaking, (std::vector<int>{above, n, below}));
    EXPECT_EQ(s.atom(n).x, 2);
    // A refused step must leave nothing to undo.
    EXPECT_TRUE(puzzle.history().undoStack().empty());
}

// The step's result carries what the animation needs.
TEST(StepResult, DescribesMovesPushesAndRotations) {
    rules::Puzzle puzzle(fixture::board({{"######", "#Hh..#", "#....#", "######"}, {}, {}, {{2, 2}}}));
    const int player = fixture::idAt(puzzle.state(), 1, 1);
    const int partner = fixture::idAt(puzzle.state(), 2, 1);
    // beginStep only works out the result; the atoms take their new cells in endStep, which the
    // checks at the end rely on.
    const rules::StepResult& r = puzzle.beginStep(rules::DOWN);
    ASSERT_TRUE(r.accepted);
    EXPECT_TRUE(puzzle.stepPending());
    ASSERT_EQ(r.moves.size(), 2u);
    EXPECT_EQ(r.moves[0].id, player);
    EXPECT_EQ(r.moves[0].toY, 2);
    EXPECT_EQ(r.moves[0].rotateOffset, -1); // a cell, one quarter turn
    EXPECT_EQ(r.moves[1].id, partner);
    EXPECT_EQ(r.moves[1].toX, 1);
    EXPECT_EQ(r.moves[1].toY, 1);
    EXPECT_EQ(r.moves[1].rotateOffset, 1);
    ASSERT_EQ(r.rotations.size(), 1u);
    EXPECT_EQ(r.rotations[0].pivot, (rules::LatticePoint{2, 2}));
    EXPECT_EQ(r.rotations[0].partner, partner);
    EXPECT_DOUBLE_EQ(r.rotations[0].angle, -std::acos(0.0)); // a quarter turn, anticlockwise on screen
    EXPECT_EQ(r.used, std::vector<int>{0});
    // Until the step ends, atoms stand where they were.
    EXPECT_EQ(puzzle.state().atom(player).y, 1);
    puzzle.endStep();
    EXPECT_EQ(puzzle.state().atom(player).y, 2);
    EXPECT_FALSE(puzzle.stepPending());
}

TEST(StepResult, ListsPushesInPassOrder) {
    rules::Puzzle puzzle(fixture::board({{"#######", "#Heee.#", "#######"}}));
    const rules::PuzzleState& s = puzzle.state();
    // The ids are taken before the step, since s refers to the live state and the atoms stand one
    // cell further right afterwards. The expected order starts with the atom nearest the player.
    const std::vector<int> expected = {fixture::idAt(s, 2, 1), fixture::idAt(s, 3, 1), fixture::idAt(s, 4, 1)};
    EXPECT_EQ(puzzle.step(rules::RIGHT).pushed, expected);
}

} // namespace
