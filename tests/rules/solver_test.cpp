// The breadth-first solver.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "rules/Direction.h"
#include "rules/Puzzle.h"
#include "rules/Rules.h"
#include "rules/Solver.h"
#include "rules/StateCodec.h"

namespace {

using rules::Solver;

// Checks the solver's answers by playing them on a fresh Puzzle, independently of the search that
// found them. The tests cover its three outcomes, solved, unsolvable and stopped at the limit, and
// then the codec that turns a state into a byte key and back. A refused move makes a replay fail
// at once, so a solution may not contain wasted steps.
bool replaySolves(const std::shared_ptr<const rules::Board>& board, const std::string& moves) {
    rules::Puzzle puzzle(board);
    for (char m : moves)
        if (!puzzle.step(rules::directionFromLetter(m)).accepted) return false;
    return puzzle.completed();
}

TEST(Solver, FindsAShortestSolutionThatReplays) {
    // Water: the player hydrogen must fetch the oxygen and the other hydrogen.
    const auto board = fixture::board({{"#######", "#H...##", "#.#o.##", "#...h.#", "#######"}});
    const Solver::Result r = Solver::solve(*board);
    ASSERT_EQ(r.status, Solver::Status::SOLVED);
    EXPECT_TRUE(replaySolves(board, r.moves)) << r.moves;
    // Two moves right put the player at (3,1), directly above the oxygen. A third, right or down,
    // brings the oxygen next to the hydrogen at (4,3).
    EXPECT_EQ(r.moves.size(), 3u) << r.moves;
    // Nothing shorter works: try every sequence of one and two moves.
    for (const std::string first : {"L", "U", "R", "D"}) {
        EXPECT_FALSE(replaySolves(board, first));
        // With the four single moves above, these 16 pairs rule out every shorter answer.
        for (const std::string second : {"L", "U", "R", "D"}) EXPECT_FALSE(replaySolves(board, first + second));
    }
}

TEST(Solver, AStepIsNeededEvenWhenTheStartIsComplete) {
    const auto board = fixture::board({{"#####", "#Hh.#", "#####"}});
    const Solver::Result r = Solver::solve(*board);
    ASSERT_EQ(r.status, Solver::Status::SOLVED);
    // The pair is bonded from the start and has walls on its other sides, so right is the only
    // step it can take.
    EXPECT_EQ(r.moves, "R");
    // Without atoms every electron is bonded, so any step solves it.
    EXPECT_EQ(Solver::solve(*fixture::board({{"###", "#.#", "###"}})).moves.size(), 1u);
}

TEST(Solver, ReportsAnUnsolvableLevelAfterSearchingEverything) {
    // The oxygen is walled off from the hydrogen.
    const auto board = fixture::board({{"######", "#H.#o#", "######"}});
    const Solver::Result r = Solver::solve(*board);
    EXPECT_EQ(r.status, Solver::Status::UNSOLVABLE);
    // The player can stand only at (1,1) or (2,1), and the oxygen never moves.
    EXPECT_EQ(r.states, 2u);
}

TEST(Solver, StopsAtTheStateLimit) {
    const auto board = fixture::board({{"##########", "#H.......#", "#........#", "#........#", "#.......o#",
                                        "##########"}});
    const Solver::Result r = Solver::solve(*board, 5);
    EXPECT_EQ(r.status, Solver::Status::LIMIT_REACHED);
    // The count may go one past the limit before the search stops.
    EXPECT_LE(r.states, 6u);
}

TEST(StateCodec, RoundTripsAState) {
    const auto board = fixture::board({{"######", "#Ho+.#", "#.hn.#", "######"}});
    rules::Puzzle puzzle(board);
    puzzle.step(rules::DOWN);
    const rules::StateCodec codec(*board, puzzle.state());
    std::vector<std::uint8_t> key;
    ASSERT_TRUE(codec.encode(puzzle.state(), key));
    // decode writes into an existing state, so it starts from the level's initial one.
    rules::PuzzleState decoded = rules::Rules::initialState(*board);
    codec.decode(key.data(), decoded);
    // The comparison covers these two fields as well, but the key is not asked to carry them, so
    // they are copied over.
    decoded.lifetimeBonds = puzzle.state().lifetimeBonds;
    decoded.completed = puzzle.state().completed;
    EXPECT_EQ(decoded, puzzle.state());
}

} // namespace
