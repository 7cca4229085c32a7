#pragma once

#include <vector>

#include "rules/AtomPair.h"
#include "rules/Board.h"
#include "rules/PuzzleState.h"
#include "rules/StepResult.h"

namespace rules {

// What happens around a step: the starting layout, the order of the atom
// list, bonding, bonders, player switching, completion and the molecule walk.
class Rules {
public:
    // The level as it starts: atoms made by a column-major scan of the tiles
    // (so ids follow that scan), the atom list ordered, the starting bonds
    // formed silently and any player switch the layout already calls for.
    static PuzzleState initialState(const Board& board);

    // Sorts the atom list: players first, then carbon, nitrogen, oxygen, then
    // the rest; within one class, later-found atoms come first.
    static void orderAtoms(PuzzleState& state);

    // The new single bonds between atoms whose targets are orthogonal
    // neighbours and not yet bonded, electrons handed out in atom-list order;
    // bonder pairs already hold one electron of each of their atoms.
    static void findBonds(const PuzzleState& state, const std::vector<AtomPair>& bonderPairs,
                          std::vector<AtomPair>& formed);

    // Drops the bonder pairs whose atoms cannot take another bond, and their
    // bonders from `used`; the first pair in order gets a scarce electron.
    static void checkBonders(const PuzzleState& state, std::vector<AtomPair>& bonderPairs,
                             std::vector<int>& used);

    // Makes a bond: each atom lists the other once more, and the pair joins
    // the lifetime bonds.
    static void bond(PuzzleState& state, const AtomPair& pair);

    // Removes one bond between two atoms (the first entry in each list).
    static void unbond(PuzzleState& state, int a, int b);

    // When a free atom stands on a player switcher, every atom on a switcher
    // becomes a player and every other atom a free one. True when it did.
    static bool checkPlayerSwitch(const Board& board, PuzzleState& state, StepEnd* end = nullptr);

    // The first atom in list order with a free electron, or -1 when every
    // electron is bonded (the level is solved once a step leaves it so).
    static int firstIncompleteAtom(const PuzzleState& state);

    // The molecule of an atom, depth first along bond entries, each atom once.
    static void recurse(const PuzzleState& state, int id, std::vector<int>& visited);
};

} // namespace rules
