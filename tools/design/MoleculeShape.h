#pragma once

#include <string>

#include "rules/PuzzleState.h"

// A readable fingerprint of the molecules a state holds: each atom as its
// element and its bonded neighbours ("C(H,H,H,=O)": "=" a double bond, "#" a
// triple one), the atoms of a molecule sorted and joined by spaces, the
// molecules sorted and joined by " + ". Two states with the same fingerprint
// hold the same molecules as far as a level can tell them apart on the grid.
class MoleculeShape {
public:
    static std::string of(const rules::PuzzleState& state);
    // How many separate molecules (helium atoms each count as one).
    static int moleculeCount(const rules::PuzzleState& state);
};
