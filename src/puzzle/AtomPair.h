#pragma once

class Atom;
class CornerPiece;

// One bond between two atoms of the level world, as drawn and animated: a
// bond made, cut or doubled in the step being shown. `bonder` is the bonder
// that doubled it, when one did. A pair means the same bond either way round.
struct AtomPair {
    Atom* a0 = nullptr;
    Atom* a1 = nullptr;
    CornerPiece* bonder = nullptr;

    bool joins(const Atom* x, const Atom* y) const { return (a0 == x && a1 == y) || (a0 == y && a1 == x); }
};
