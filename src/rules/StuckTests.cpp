/*
 * Recognises dead positions by scanning the atoms' bonds and the cells around them. Both tests
 * only read what they are given, so they can be asked in either order.
 */
#include "rules/StuckTests.h"

namespace rules {

bool StuckTests::checkStuckness1(const Board& board, const PuzzleState& state, const StuckContext& context) {
    // A splitter could still cut the pair, and with several molecules the pair may be one of those
    // wanted.
    if (board.hasSplitters() || context.multipleMolecules) return false;
    for (const Atom& a : state.atoms) {
        // Two atoms with maxBonds 1 that hold each other have no bond left for a third.
        if (a.maxBonds != 1) continue;
        for (int partner : a.bonds)
            if (state.atom(partner).maxBonds == 1) return true;
    }
    return false;
}

bool StuckTests::checkStuckness2(const Board& board, const PuzzleState& state, const StuckContext& context) {
    if (context.label == "PUSH") {
        for (const Atom& a : state.atoms)
            if (a.bonds.empty() && board.solid(a.x, a.y - 1) && board.solid(a.x, a.y + 1)) return true;
        return false;
    }
    if (context.label == "CELL") {
        for (const Atom& a : state.atoms)
            if (a.isPlayer && state.atomAt(a.x + 1, a.y) >= 0) return true;
        return false;
    }
    if (context.levelNumber == 102) {
        // One unbonded atom with maxBonds 2 is enough to rule out the dead end, so this comes
        // first.
        for (const Atom& a : state.atoms)
            if (a.maxBonds == 2 && a.bonds.empty()) return false;
        // Looks two cells up and down, not at the direct neighbours.
        for (const Atom& a : state.atoms)
            if (a.maxBonds == 1 && !a.isPlayer && !board.solid(a.x, a.y - 2) && !board.solid(a.x, a.y + 2))
                return true;
        return false;
    }
    if (context.levelNumber == 5) {
        // Stuck unless some lone hydrogen still has room on both sides; a
        // level without atoms counts as stuck.
        for (const Atom& a : state.atoms)
            if (a.maxBonds == 1 && a.bonds.empty() && !board.solid(a.x - 1, a.y) && !board.solid(a.x + 1, a.y))
                return false;
        return true;
    }
    return false;
}

} // namespace rules
