/*
 * Searches a level breadth first for a shortest list of moves. The starting state is encoded into
 * the store, then stored states are taken in index order, decoded and stepped in four directions;
 * each new result is appended, so the store serves as both the queue and the set of known states.
 * A completed step ends the search, and the parent links give the path.
 */
#include "rules/Solver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rules/Direction.h"
#include "rules/Rules.h"
#include "rules/StateCodec.h"
#include "rules/StepEngine.h"

namespace rules {

namespace {

std::uint32_t hashKey(const std::uint8_t* p, std::size_t n) {
    // 64-bit multiply-mix over 8-byte words; keys are a few dozen bytes.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    // The last bytes are padded with zeros; the length mixed into the start value tells such a
    // tail from one that really ends in zeros.
    std::uint64_t w = 0;
    if (n > 0) std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

// Every state found, in the order found: the order is the breadth-first
// queue, and a state's parent and last move give the way back.
class StateStore {
public:
    // The slot count stays a power of two so that hash & mask picks a slot.
    StateStore() { slots_.assign(1u << 12, 0); }

    std::size_t size() const { return parents_.size(); }
    // The pointer holds only until keys_ next reallocates, so decode a key before appending
    // another.
    const std::uint8_t* key(std::size_t i) const { return keys_.data() + offsets_[i]; }

    // Adds the key at the end of `keys_` (already appended by the caller)
    // unless it is known; true when it was new.
    bool commit(std::size_t keyStart, std::uint32_t parent, char move) {
        const std::size_t length = keys_.size() - keyStart;
        const std::uint32_t hash = hashKey(keys_.data() + keyStart, length);
        std::size_t mask = slots_.size() - 1;
        // Linear probing ends because grow keeps at least half the slots empty.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                slots_[i] = static_cast<std::uint32_t>(parents_.size()) + 1;
                offsets_.push_back(keyStart);
                hashes_.push_back(hash);
                parents_.push_back(parent);
                moves_.push_back(move);
                if (parents_.size() * 2 > slots_.size()) grow();
                return true;
            }
            const std::size_t other = slot - 1;
            // Equal hashes are not enough: length and bytes decide. A duplicate's pending key is
            // cut off again, so keys_ ends with the last committed key.
            if (hashes_[other] == hash && lengthOf(other, keyStart) == length &&
                (length == 0 || std::memcmp(keys_.data() + offsets_[other], keys_.data() + keyStart, length) == 0)) {
                keys_.resize(keyStart);
                return false;
            }
        }
    }

    std::vector<std::uint8_t>& keys() { return keys_; }
    std::uint32_t parent(std::size_t i) const { return parents_[i]; }
    char move(std::size_t i) const { return moves_[i]; }

    std::size_t bytes() const {
        return keys_.capacity() + offsets_.capacity() * sizeof(std::size_t) +
               hashes_.capacity() * sizeof(std::uint32_t) + parents_.capacity() * sizeof(std::uint32_t) +
               moves_.capacity() + slots_.capacity() * sizeof(std::uint32_t);
    }

private:
    // Keys lie end to end, so each ends where the next begins; the newest ends where the pending
    // key starts.
    std::size_t lengthOf(std::size_t i, std::size_t pendingStart) const {
        const std::size_t end = i + 1 < offsets_.size() ? offsets_[i + 1] : pendingStart;
        return end - offsets_[i];
    }

    void grow() {
        std::vector<std::uint32_t> bigger(slots_.size() * 2, 0);
        const std::size_t mask = bigger.size() - 1;
        for (std::size_t s = 0; s < parents_.size(); ++s) {
            // The stored hash places a state again without reading its key, and stored states are
            // distinct, so no comparison is needed.
            std::size_t i = hashes_[s] & mask;
            while (bigger[i] != 0) i = (i + 1) & mask;
            bigger[i] = static_cast<std::uint32_t>(s) + 1;
        }
        slots_.swap(bigger);
    }

    std::vector<std::uint8_t> keys_;
    std::vector<std::size_t> offsets_;
    std::vector<std::uint32_t> hashes_;
    std::vector<std::uint32_t> parents_;
    std::vector<char> moves_;
    std::vector<std::uint32_t> slots_; // state index + 1; 0 is empty
};

constexpr int kDirections[] = {LEFT, UP, RIGHT, DOWN};

} // namespace

Solver::Result Solver::solve(const Board& board, std::size_t maxStates) {
    Result result;
    const PuzzleState initial = Rules::initialState(board);
    const StateCodec codec(board, initial);
    StateStore store;
    StepEngine engine;

    if (!codec.encode(initial, store.keys())) return result;
    // The root's parent and move are never used, since the walk back stops at index 0.
    store.commit(0, 0, 0);

    PuzzleState base = initial;
    PuzzleState work = initial;
    for (std::size_t head = 0; head < store.size(); ++head) {
        codec.decode(store.key(head), base);
        for (int direction : kDirections) {
            // Each direction starts from a fresh copy, because even a refused step can reorder
            // bonds.
            work.atoms = base.atoms;
            work.order = base.order;
            work.lifetimeBonds.clear();
            work.completed = false;
            if (!engine.begin(board, work, direction).accepted) continue;
            // Completion is tested when a state is made, not when it is taken from the queue.
            // Parents come in order of depth, so the first hit is a shortest solution.
            if (engine.finish(board, work).end.completed) {
                std::string path(1, directionLetter(direction));
                // Moves are collected last to first: a head reached by L then U and finished with
                // R gives RUL, reversed to LUR.
                for (std::size_t s = head; s != 0; s = store.parent(s)) path += store.move(s);
                std::reverse(path.begin(), path.end());
                result.status = Status::SOLVED;
                result.moves = path;
                result.states = store.size();
                result.bytes = store.bytes();
                return result;
            }
            const std::size_t keyStart = store.keys().size();
            if (!codec.encode(work, store.keys())) continue;
            // Only new states count towards the limit, and the search stops once maxStates + 1 are
            // stored.
            if (store.commit(keyStart, static_cast<std::uint32_t>(head), directionLetter(direction)) &&
                store.size() > maxStates) {
                result.status = Status::LIMIT_REACHED;
                result.states = store.size();
                result.bytes = store.bytes();
                return result;
            }
        }
    }
    result.status = Status::UNSOLVABLE;
    result.states = store.size();
    result.bytes = store.bytes();
    return result;
}

} // namespace rules
