#pragma once

#include <string>

#include "rules/Board.h"
#include "rules/PuzzleState.h"

namespace rules {

// What the stuck tests need to know about the level beyond its board.
struct StuckContext {
    int levelNumber = 0;            // 0: a level outside the level list
    std::string label;              // the level's name as shown
    bool multipleMolecules = false; // the level is meant to make several molecules
};

// Positions from which a level can no longer be solved, as far as the game
// recognises them: the player is then told to reset or undo.
class StuckTests {
public:
    // Two hydrogens bonded to each other can never separate without a
    // splitter, in a level meant to make one molecule.
    static bool checkStuckness1(const Board& board, const PuzzleState& state, const StuckContext& context);

    // Dead ends of particular levels, told apart by label or level number.
    static bool checkStuckness2(const Board& board, const PuzzleState& state, const StuckContext& context);
};

} // namespace rules
