/*
 * Names refusal reasons as text and empties a step result, so that one object can serve attempt
 * after attempt.
 */
#include "rules/StepResult.h"

namespace rules {

const char* blockReasonName(BlockReason reason) {
    switch (reason) {
    case BlockReason::NONE: return "none";
    case BlockReason::SAME_CELL: return "same cell";
    case BlockReason::BOND_STRETCHED: return "bond stretched";
    case BlockReason::WALL: return "wall";
    case BlockReason::CONFLICT: return "conflict";
    case BlockReason::SOLVED: return "solved";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "none";
}

// Resets each field of StepResult and StepEnd, so a field added to either needs a line here.
void StepResult::clear() {
    direction = 0;
    accepted = false;
    reason = BlockReason::NONE;
    moves.clear();
    pushed.clear();
    killed.clear();
    doubled.clear();
    formed.clear();
    used.clear();
    rotations.clear();
    shaking.clear();
    split = bonder = pushX = pushY = turned = false;
    end.switchedPlayers = false;
    end.becamePlayer.clear();
    end.stoppedBeingPlayer.clear();
    end.completed = false;
}

} // namespace rules
