#pragma once

#include <vector>

#include "rules/Board.h"
#include "rules/PuzzleState.h"
#include "rules/StepResult.h"

namespace rules {

// One step of play in two halves, as the level animates it between them.
//
// `begin` decides the step: the moving set, pushes, what splitters cut,
// which pairs bonders join, which atoms rotators swing, and whether the step
// is legal. An accepted step leaves the state pending: every atom's target
// set, cut bonds already gone, new bonds decided but not yet made. A refused
// step leaves positions alone, but the bonds it cut are put back at the ends
// of both atoms' lists.
//
// `finish` closes an accepted step: atoms stand at their targets, the new
// and doubled bonds are made, players switch, and completion is tested.
//
// The engine keeps its scratch lists between calls, so stepping allocates
// nothing once warm.
class StepEngine {
public:
    static constexpr int MAX_PASSES = 21;

    const StepResult& begin(const Board& board, PuzzleState& state, int direction);
    const StepResult& finish(const Board& board, PuzzleState& state);

    const StepResult& result() const { return result_; }

    // A refusal decided before any rule runs; the state is not touched.
    const StepResult& refuse(int direction, BlockReason reason);

private:
    void handlePair(const Board& board, PuzzleState& state, int a, int b, bool alreadyMoving, int index,
                    int pass);
    void reject(PuzzleState& state, BlockReason reason);
    int indexInMoving(int id) const;

    StepResult result_;
    std::vector<int> moving_;
    std::vector<int> partners_;
    std::vector<int> visited_;
    bool valid_ = true;
    BlockReason invalidReason_ = BlockReason::NONE;
    bool ringTurn_ = false;
};

} // namespace rules
