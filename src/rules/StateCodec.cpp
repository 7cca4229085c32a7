/*
 * Packs a state into bytes and unpacks it again, so that states can be stored and compared as
 * plain keys. Both directions must walk the same sections in the same order: cells, bond lists,
 * then the atom order if the board calls for it. The key holds no atom count, so decoding relies
 * on a state that already has its atoms.
 */
#include "rules/StateCodec.h"

namespace rules {

StateCodec::StateCodec(const Board& board, const PuzzleState&) {
    for (int x = 0; x < Board::SIZE && !keepsOrder_; ++x)
        for (int y = 0; y < Board::SIZE; ++y)
            if (board.switcher(x, y)) {
                keepsOrder_ = true;
                break;
            }
}

bool StateCodec::encode(const PuzzleState& state, std::vector<std::uint8_t>& out) const {
    const std::size_t start = out.size();
    for (const Atom& a : state.atoms) {
        if (!Board::inside(a.x, a.y)) {
            out.resize(start);
            return false;
        }
        // Bit 7 holds the player flag, so the cell number must stay below 128, which needs SIZE to
        // be at most 11.
        out.push_back(static_cast<std::uint8_t>((a.x * Board::SIZE + a.y) | (a.isPlayer ? 0x80 : 0)));
    }
    for (const Atom& a : state.atoms) {
        // The leading count tells decode where each bond list ends.
        out.push_back(static_cast<std::uint8_t>(a.bonds.size()));
        for (int partner : a.bonds) out.push_back(static_cast<std::uint8_t>(partner));
    }
    if (keepsOrder_) out.insert(out.end(), state.order.begin(), state.order.end());
    return true;
}

// Ids, maxBonds and targets are not in the key and keep the values the given state already has.
void StateCodec::decode(const std::uint8_t* key, PuzzleState& state) const {
    for (Atom& a : state.atoms) {
        const int cell = *key & 0x7F;
        a.isPlayer = (*key & 0x80) != 0;
        a.x = cell / Board::SIZE;
        a.y = cell % Board::SIZE;
        ++key;
    }
    for (Atom& a : state.atoms) {
        a.bonds.clear();
        const int n = *key++;
        for (int i = 0; i < n; ++i) a.bonds.push_back(*key++);
    }
    if (keepsOrder_)
        for (std::uint8_t& id : state.order) id = *key++;
    state.lifetimeBonds.clear();
    state.completed = false;
}

} // namespace rules
