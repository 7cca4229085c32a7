/*
 * Merges the three lists of corner points into one piece list and a lookup table per kind, so that
 * asking for the piece on a corner needs no search. The static functions classify tile codes
 * without a board.
 */
#include "rules/Board.h"

#include "data/GConstants.h"

namespace rules {

Board::Board(const TileGrid& tiles, const std::vector<LatticePoint>& splitters,
             const std::vector<LatticePoint>& bonders, const std::vector<LatticePoint>& rotators)
    : tiles_(tiles) {
    // -1 marks a corner without a piece of that kind, and pieceAt returns it unchanged.
    for (auto& kind : lookup_) kind.fill(-1);
    auto add = [this](CornerKind kind, const std::vector<LatticePoint>& points) {
        for (const LatticePoint& p : points) {
            const int index = static_cast<int>(pieces_.size());
            pieces_.push_back({kind, p});
            // Two pieces of one kind on one corner act once: the first one is
            // the one found there.
            if (p.x >= 0 && p.x <= SIZE && p.y >= 0 && p.y <= SIZE) {
                // Eleven slots per column: corner (3, 4) is slot 3 * 11 + 4 = 37. A point off the
                // lattice stays in `pieces_` but cannot be looked up.
                std::int16_t& slot = lookup_[static_cast<int>(kind)][p.x * (SIZE + 1) + p.y];
                if (slot < 0) slot = static_cast<std::int16_t>(index);
            }
        }
    };
    add(CornerKind::SPLITTER, splitters);
    add(CornerKind::BONDER, bonders);
    add(CornerKind::ROTATOR, rotators);
    splitterCount_ = static_cast<int>(splitters.size());
}

bool Board::isAtomTile(int code) {
    return (code >= 1 && code <= 4) || (code >= 6 && code <= 9) || (code >= 15 && code <= 20);
}

// Gives -1 for a tile that makes no atom, which is why helium has to come out as 0.
int Board::elementOfTile(int code) {
    for (const auto& [tile, atom] : GConstants::TILE_TO_ATOM)
        if (tile == code) return atom < 0 ? 0 : atom; // helium is listed as -1
    return -1;
}

// Of 15 to 20, the even codes 16, 18 and 20 are players.
bool Board::isPlayerTile(int code) {
    return (code >= 6 && code <= 9) || (code >= 15 && code <= 20 && code % 2 == 0);
}

} // namespace rules
