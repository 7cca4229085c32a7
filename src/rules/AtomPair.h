#pragma once

namespace rules {

// The record of one bond between two atoms (by id): a bond made, cut or
// doubled in a step, or an entry of the lifetime bond list. `bonder` is the
// index of the bonder corner piece that produced the pair, or -1.
struct AtomPair {
    int a0 = -1;
    int a1 = -1;
    int bonder = -1;

    // A pair means the same bond whichever atom comes first.
    bool joins(int x, int y) const { return (a0 == x && a1 == y) || (a0 == y && a1 == x); }
    bool operator==(const AtomPair&) const = default;
};

} // namespace rules
