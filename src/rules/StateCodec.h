#pragma once

#include <cstdint>
#include <vector>

#include "rules/Board.h"
#include "rules/PuzzleState.h"

namespace rules {

// A compact key of everything in a state that decides how later steps go:
// each atom's cell and player flag in one byte, each atom's bond list with
// its order (the order of partners can decide a step), and the order of the
// atom list when the board has switchers (without them it never changes).
// Lifetime bonds only feed a sound and are left out.
class StateCodec {
public:
    explicit StateCodec(const Board& board, const PuzzleState& initial);

    // Appends the key of a state; false (nothing appended) when an atom
    // stands outside the grid, which no legal step leads to.
    bool encode(const PuzzleState& state, std::vector<std::uint8_t>& out) const;

    // Rebuilds a state from a key; `state` must come from the same level.
    void decode(const std::uint8_t* key, PuzzleState& state) const;

private:
    bool keepsOrder_ = false;
};

} // namespace rules
