#pragma once

#include "rules/BondList.h"

namespace rules {

// One atom of a level as the rules see it. Positions are cells (column,
// row), compared as integers; the level world turns them into pixels.
struct Atom {
    int id = 0;          // creation order: the column-major scan of the tiles
    int maxBonds = 1;    // the element: 0 He, 1 H, 2 O, 3 N, 4 C, 5 P, 6 S
    bool isPlayer = false;
    int x = 0;
    int y = 0;
    BondList bonds;

    // Working fields of the step being made.
    int toX = 0;
    int toY = 0;
    int rotateOffset = 0; // cells, one per rotator turn; only bends the animation
    bool willMove = false;

    int freeElectrons() const { return maxBonds - bonds.size(); }
};

} // namespace rules
