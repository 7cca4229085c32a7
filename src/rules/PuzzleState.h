#pragma once

#include <cstdint>
#include <vector>

#include "rules/Atom.h"
#include "rules/AtomPair.h"

namespace rules {

// Everything of a level that moves: atoms, their bonds, who is a player, and
// the order of the atom list, which sets the bonding priority.
struct PuzzleState {
    std::vector<Atom> atoms;              // indexed by atom id
    std::vector<std::uint8_t> order;      // the level's atom list: players, C, N, O, the rest
    std::vector<AtomPair> lifetimeBonds;  // bonds made in this visit and not cut since, in order made
    bool completed = false;

    Atom& atom(int id) { return atoms[static_cast<std::size_t>(id)]; }
    const Atom& atom(int id) const { return atoms[static_cast<std::size_t>(id)]; }
    int atomCount() const { return static_cast<int>(atoms.size()); }

    // The id at a cell, or -1.
    int atomAt(int x, int y) const {
        for (const Atom& a : atoms)
            if (a.x == x && a.y == y) return a.id;
        return -1;
    }

    // Equal when positions, players, bond lists (in order), atom order and
    // lifetime bonds agree; the working fields of a step do not count.
    bool operator==(const PuzzleState& other) const;
};

} // namespace rules
