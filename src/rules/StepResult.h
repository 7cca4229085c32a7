#pragma once

#include <vector>

#include "rules/AtomPair.h"
#include "rules/Board.h"

namespace rules {

// Why a step was refused, in the order the checks decide it.
enum class BlockReason {
    NONE,
    SAME_CELL,      // two atoms would end in one cell
    BOND_STRETCHED, // two bonded atoms would not end one cell apart
    WALL,           // an atom would enter a wall
    CONFLICT,       // an atom was sent two ways at once
    SOLVED,         // the level is solved and takes no more steps
};

const char* blockReasonName(BlockReason reason);

struct AtomMove {
    int id = 0;
    int fromX = 0, fromY = 0;
    int toX = 0, toY = 0;
    int rotateOffset = 0; // cells, one per rotator turn; bows the animation of a swung atom
};

// A rotator swinging `partner` round the corner `pivot` while `atom` pulls
// it; `angle` is the turn of the bond in radians (positive towards +y,
// i.e. clockwise on screen).
struct Rotation {
    int piece = -1;
    int atom = -1;
    int partner = -1;
    LatticePoint pivot;
    double angle = 0.0;
};

// What the end of an accepted step did.
struct StepEnd {
    bool switchedPlayers = false;
    std::vector<int> becamePlayer;
    std::vector<int> stoppedBeingPlayer;
    bool completed = false;
};

// Everything the level world needs to animate and sound one step attempt.
struct StepResult {
    int direction = 0;
    bool accepted = false;
    BlockReason reason = BlockReason::NONE;

    std::vector<AtomMove> moves;     // atoms that take part, with where they go
    std::vector<int> pushed;         // atoms pushed, in push order
    std::vector<AtomPair> killed;    // bonds cut by splitters (put back when refused)
    std::vector<AtomPair> doubled;   // bonder pairs that can take a bond (all candidates when refused)
    std::vector<AtomPair> formed;    // new single bonds (accepted only)
    std::vector<int> used;           // corner pieces that acted, in order; on a refusal the rotators blink
    std::vector<Rotation> rotations;
    std::vector<int> shaking;        // refused: atoms of the molecules that tried to move

    // Sound cues, in the order they play.
    bool split = false;
    bool bonder = false;
    bool pushX = false;
    bool pushY = false;
    bool turned = false;

    StepEnd end; // filled when the step is finished

    void clear();
};

} // namespace rules
