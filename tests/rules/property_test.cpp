// Random levels and random play: whatever happens, the state stays sound and
// the history gives it back exactly.
#include <gtest/gtest.h>

#include <random>

#include "rules/Direction.h"
#include "rules/Puzzle.h"
#include "rules/Solver.h"

namespace {

// Random boards are played with random moves, and the rules every state must keep are checked
// after each one. The accepted states are then walked back by undo and forward again by redo. A
// second test gives small random rooms to the solver and replays its answers through Puzzle, so
// the two ways of stepping are held against each other. The generator is passed by reference
// through all the helpers, so adding or removing a draw changes every level that follows.
rules::TileGrid randomTiles(std::mt19937& rng) {
    // Repeated entries are weights: 5 fills five of the 18 places, so it is drawn for about 28
    // percent of the cells.
    static const int codes[] = {0, 5, 5, 5, 5, 5, 10, 1, 1, 2, 3, 4, 6, 7, 15, 17, 19, 20};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(codes)) - 1);
    rules::TileGrid tiles{};
    for (auto& column : tiles)
        for (int& t : column) t = codes[pick(rng)];
    return tiles;
}

// Both ends of the range can be drawn, and a point may come up twice in one list. A count of 0
// gives an empty list.
std::vector<rules::LatticePoint> randomPoints(std::mt19937& rng, int count) {
    std::uniform_int_distribution<int> lattice(0, 10);
    std::vector<rules::LatticePoint> points;
    for (int i = 0; i < count; ++i) points.push_back({lattice(rng), lattice(rng)});
    return points;
}

// The ASSERT macros leave only this function, so a caller has to ask HasFatalFailure to stop as
// well.
void expectSound(const rules::Board& board, const rules::PuzzleState& s) {
    for (const rules::Atom& a : s.atoms) {
        ASSERT_FALSE(board.solid(a.x, a.y)) << "atom " << a.id << " in a wall";
        ASSERT_LE(a.bonds.size(), a.maxBonds) << "atom " << a.id;
        for (int p : a.bonds) {
            const rules::Atom& b = s.atom(p);
            ASSERT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1) << a.id << "-" << p;
            // The list names a partner once per bond, so a double bond appears twice on each side
            // and the two counts must agree.
            ASSERT_EQ(a.bonds.count(p), b.bonds.count(a.id));
        }
        for (const rules::Atom& b : s.atoms) ASSERT_TRUE(a.id == b.id || a.x != b.x || a.y != b.y);
    }
}

TEST(RandomPlay, StaysSoundAndUndoesExactly) {
    std::mt19937 rng(20261212);
    // Drawing from LEFT to DOWN relies on the direction values being consecutive, with these two
    // at the ends.
    std::uniform_int_distribution<int> direction(rules::LEFT, rules::DOWN);
    std::uniform_int_distribution<int> pieces(0, 12);
    for (int level = 0; level < 300; ++level) {
        auto board = std::make_shared<const rules::Board>(randomTiles(rng), randomPoints(rng, pieces(rng)),
                                                          randomPoints(rng, pieces(rng)),
                                                          randomPoints(rng, pieces(rng)));
        rules::Puzzle puzzle(board);
        // A copy, because puzzle.state() changes with the steps below.
        const rules::PuzzleState start = puzzle.state();
        expectSound(*board, start);
        std::vector<rules::PuzzleState> seen = {start};
        for (int move = 0; move < 40 && !puzzle.completed(); ++move) {
            // Only accepted steps are recorded, so seen holds one state more than there are steps
            // to undo. Soundness is checked after refused steps too.
            if (puzzle.step(direction(rng)).accepted) seen.push_back(puzzle.state());
            expectSound(*board, puzzle.state());
            if (HasFatalFailure()) return;
        }
        const rules::PuzzleState end = puzzle.state();
        // Undo back through every recorded state; the lifetime bonds of the
        // very first are emptied by the undo that finds nothing left.
        for (std::size_t i = seen.size() - 1; i > 0; --i) {
            // With states s0, s1 and s2 recorded, the first undo must give s1 and the second s0.
            // When no step was accepted, neither this loop nor the redo loop runs.
            ASSERT_NE(puzzle.undo(), nullptr);
            ASSERT_EQ(puzzle.state(), seen[i - 1]) << "level " << level << " after undoing step " << i;
        }
        for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_NE(puzzle.redo(), nullptr);
        ASSERT_EQ(puzzle.state(), end) << "level " << level;
    }
}

// The solver steps decoded states; its solutions must replay on the level
// as it is played.
rules::TileGrid smallLevel(std::mt19937& rng) {
    // A walled 6 x 6 room with a few walls, a player and two or three atoms.
    static const int atoms[] = {1, 1, 1, 2, 3, 4, 6, 19};
    std::uniform_int_distribution<int> cell(1, 6);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(atoms)) - 1);
    std::uniform_int_distribution<int> count(2, 3);
    rules::TileGrid tiles{};
    // Only cells 1 to 6 become floor; the zeros left around them are the room's walls.
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y) tiles[x][y] = 5;
    // Cells are drawn independently and a later write replaces an earlier one, so a room can have
    // fewer than four inner walls or fewer atoms than were drawn.
    for (int i = 0; i < 4; ++i) tiles[cell(rng)][cell(rng)] = 0;
    tiles[cell(rng)][cell(rng)] = 6;
    for (int i = count(rng); i > 0; --i) tiles[cell(rng)][cell(rng)] = atoms[pick(rng)];
    return tiles;
}

TEST(RandomPlay, SolverSolutionsReplay) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pieces(0, 2);
    int solved = 0;
    for (int level = 0; level < 200; ++level) {
        auto board = std::make_shared<const rules::Board>(smallLevel(rng), randomPoints(rng, pieces(rng)),
                                                          randomPoints(rng, pieces(rng)),
                                                          randomPoints(rng, pieces(rng)));
        const rules::Solver::Result r = rules::Solver::solve(*board, 20000);
        // Rooms without a solution, and those that reach the limit of 20000 states, are passed
        // over.
        if (r.status != rules::Solver::Status::SOLVED) continue;
        ++solved;
        rules::Puzzle puzzle(board);
        for (char m : r.moves) ASSERT_TRUE(puzzle.step(rules::directionFromLetter(m)).accepted) << r.moves;
        EXPECT_TRUE(puzzle.completed()) << "level " << level << ": " << r.moves;
    }
    // Without this, the test would pass even if the solver never solved a room.
    EXPECT_GT(solved, 10);
}

} // namespace
