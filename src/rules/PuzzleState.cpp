/*
 * Compares two puzzle states, whole lists first and then atom by atom.
 */
#include "rules/PuzzleState.h"

namespace rules {

bool PuzzleState::operator==(const PuzzleState& other) const {
    if (atoms.size() != other.atoms.size() || order != other.order ||
        lifetimeBonds != other.lifetimeBonds || completed != other.completed)
        return false;
    // The sizes are known to be equal here, so i is valid in both lists.
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms[i];
        const Atom& b = other.atoms[i];
        if (a.id != b.id || a.maxBonds != b.maxBonds || a.isPlayer != b.isPlayer || a.x != b.x ||
            a.y != b.y || !(a.bonds == b.bonds))
            return false;
    }
    return true;
}

} // namespace rules
