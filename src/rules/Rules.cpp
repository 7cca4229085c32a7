/*
 * Builds a level's starting state and holds the bonding, ordering and player rules applied around
 * each step. The order list sets priority: findBonds hands out free electrons along it, so
 * orderAtoms has to run first. While a step is decided, checkBonders settles which bonder pairs
 * survive and findBonds shares what is left; once atoms have moved, bond records the pairs,
 * checkPlayerSwitch may change players and reorder, and firstIncompleteAtom looks for a free
 * electron.
 */
#include "rules/Rules.h"

#include <algorithm>

namespace rules {

PuzzleState Rules::initialState(const Board& board) {
    PuzzleState state;
    for (int x = 0; x < Board::SIZE; ++x) {
        for (int y = 0; y < Board::SIZE; ++y) {
            const int code = board.tiles()[x][y];
            if (!Board::isAtomTile(code)) continue;
            Atom atom;
            atom.id = state.atomCount();
            atom.maxBonds = Board::elementOfTile(code);
            atom.isPlayer = Board::isPlayerTile(code);
            // Targets start equal to positions because findBonds measures distances between
            // targets.
            atom.x = atom.toX = x;
            atom.y = atom.toY = y;
            atom.willMove = atom.isPlayer;
            state.atoms.push_back(atom);
            state.order.push_back(static_cast<std::uint8_t>(atom.id));
        }
    }
    orderAtoms(state);

    std::vector<AtomPair> formed;
    findBonds(state, {}, formed);
    for (const AtomPair& pair : formed) bond(state, pair);
    checkPlayerSwitch(board, state);
    return state;
}

// Each pass pulls its matches ahead of earlier results, so the last pass outranks the rest. The
// outcome depends on the order it starts from: three atoms matching a single pass go from 0, 1, 2
// to 2, 1, 0, and a second call turns them back.
void Rules::orderAtoms(PuzzleState& state) {
    auto pass = [&state](auto matches) {
        std::vector<std::uint8_t>& order = state.order;
        const std::size_t n = order.size();
        // Position 0 is never examined; each match moves to the front, so the
        // later an atom is found, the earlier it ends up.
        for (std::size_t j = 1; j < n; ++j) {
            if (!matches(state.atom(order[j]))) continue;
            const std::uint8_t id = order[j];
            std::copy_backward(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(j),
                               order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            order[0] = id;
        }
    };
    pass([](const Atom& a) { return a.maxBonds == 2; });
    pass([](const Atom& a) { return a.maxBonds == 3; });
    pass([](const Atom& a) { return a.maxBonds == 4; });
    pass([](const Atom& a) { return a.isPlayer; });
}

void Rules::findBonds(const PuzzleState& state, const std::vector<AtomPair>& bonderPairs,
                      std::vector<AtomPair>& formed) {
    formed.clear();
    const std::size_t n = state.order.size();
    // Counts are indexed by atom id here; the walk below follows list order.
    int counts[256];
    for (std::size_t i = 0; i < n; ++i) counts[state.order[i]] = state.atom(state.order[i]).bonds.size();
    // Reserving the electrons of bonder pairs first keeps the walk below from spending them on new
    // bonds.
    for (const AtomPair& pair : bonderPairs) {
        ++counts[pair.a0];
        ++counts[pair.a1];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Atom& a = state.atom(state.order[i]);
        if (counts[a.id] >= a.maxBonds) continue;
        // Starting after i looks at each pair once. An atom with one free electron between two
        // willing neighbours bonds with whichever neighbour comes first in the order.
        for (std::size_t j = i + 1; j < n; ++j) {
            const Atom& b = state.atom(state.order[j]);
            if (a.bonds.contains(b.id)) continue;
            if (counts[b.id] >= b.maxBonds) continue;
            const int dx = std::abs(a.toX - b.toX);
            const int dy = std::abs(a.toY - b.toY);
            if (!((dx == 0 && dy == 1) || (dy == 0 && dx == 1))) continue;
            ++counts[a.id];
            ++counts[b.id];
            formed.push_back({a.id, b.id, -1});
            if (counts[a.id] >= a.maxBonds) break;
        }
    }
}

void Rules::checkBonders(const PuzzleState& state, std::vector<AtomPair>& bonderPairs,
                         std::vector<int>& used) {
    int counts[256];
    for (const Atom& a : state.atoms) counts[a.id] = a.bonds.size();
    std::size_t kept = 0;
    // Survivors are packed to the front in place, keeping their order. If an atom with one free
    // electron is in two pairs, the first pair takes it and the second is dropped, along with one
    // entry of its bonder in used.
    for (std::size_t i = 0; i < bonderPairs.size(); ++i) {
        const AtomPair pair = bonderPairs[i];
        if (counts[pair.a0] < state.atom(pair.a0).maxBonds &&
            counts[pair.a1] < state.atom(pair.a1).maxBonds) {
            ++counts[pair.a0];
            ++counts[pair.a1];
            bonderPairs[kept++] = pair;
        } else {
            auto it = std::find(used.begin(), used.end(), pair.bonder);
            if (it != used.end()) used.erase(it);
        }
    }
    bonderPairs.resize(kept);
}

void Rules::bond(PuzzleState& state, const AtomPair& pair) {
    state.atom(pair.a0).bonds.push_back(pair.a1);
    state.atom(pair.a1).bonds.push_back(pair.a0);
    state.lifetimeBonds.push_back(pair);
}

void Rules::unbond(PuzzleState& state, int a, int b) {
    state.atom(a).bonds.removeFirst(b);
    state.atom(b).bonds.removeFirst(a);
}

bool Rules::checkPlayerSwitch(const Board& board, PuzzleState& state, StepEnd* end) {
    bool trigger = false;
    // Positions are read here, not targets, so a step must have moved its atoms first. A player
    // standing on a switcher triggers nothing.
    for (std::uint8_t id : state.order) {
        const Atom& a = state.atom(id);
        if (!a.isPlayer && board.switcher(a.x, a.y)) {
            trigger = true;
            break;
        }
    }
    if (!trigger) return false;
    for (std::uint8_t id : state.order) {
        Atom& a = state.atom(id);
        const bool player = board.switcher(a.x, a.y);
        // The old flag is compared before it is overwritten, so only real changes are reported.
        // The starting layout passes no end, hence the null test.
        if (player != a.isPlayer && end) (player ? end->becamePlayer : end->stoppedBeingPlayer).push_back(a.id);
        a.isPlayer = player;
    }
    if (end) end->switchedPlayers = true;
    orderAtoms(state);
    return true;
}

int Rules::firstIncompleteAtom(const PuzzleState& state) {
    for (std::uint8_t id : state.order) {
        const Atom& a = state.atom(id);
        if (a.bonds.size() < a.maxBonds) return a.id;
    }
    return -1;
}

// The visited list is both the result and the guard against rings and double bonds. Ids already in
// it are not walked again, so a caller can gather several molecules in one list.
void Rules::recurse(const PuzzleState& state, int id, std::vector<int>& visited) {
    visited.push_back(id);
    for (int partner : state.atom(id).bonds)
        if (std::find(visited.begin(), visited.end(), partner) == visited.end())
            recurse(state, partner, visited);
}

} // namespace rules
