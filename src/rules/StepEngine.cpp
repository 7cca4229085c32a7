#include "rules/StepEngine.h"

#include <algorithm>
#include <cmath>

#include "rules/Direction.h"
#include "rules/Rules.h"

namespace rules {

namespace {

// The most cells a ring walk can visit round one corner before it must
// close; a walk that goes on longer cannot be a ring.
constexpr int MAX_RING_WALK = 8;

} // namespace

int StepEngine::indexInMoving(int id) const {
    for (std::size_t i = 0; i < moving_.size(); ++i)
        if (moving_[i] == id) return static_cast<int>(i);
    return -1;
}

const StepResult& StepEngine::begin(const Board& board, PuzzleState& state, int direction) {
    result_.clear();
    result_.direction = direction;
    const int dx = directionX(direction);
    const int dy = directionY(direction);
    valid_ = true;
    invalidReason_ = BlockReason::NONE;
    ringTurn_ = false;

    // Who stands where before anything moves: pushes look atoms up by cell.
    int occupant[Board::SIZE * Board::SIZE];
    std::fill(std::begin(occupant), std::end(occupant), -1);
    for (Atom& a : state.atoms) {
        a.willMove = false;
        a.toX = a.x;
        a.toY = a.y;
        a.rotateOffset = 0;
        if (Board::inside(a.x, a.y)) occupant[a.x * Board::SIZE + a.y] = a.id;
    }
    auto atomAt = [&](int x, int y, int self) {
        if (Board::inside(x, y)) {
            const int id = occupant[x * Board::SIZE + y];
            return id == self ? -1 : id;
        }
        for (const Atom& a : state.atoms)
            if (a.id != self && a.x == x && a.y == y) return a.id;
        return -1;
    };

    moving_.clear();
    for (std::uint8_t id : state.order) {
        Atom& a = state.atom(id);
        if (!a.isPlayer) continue;
        moving_.push_back(id);
        a.toX += dx;
        a.toY += dy;
    }

    // Ring turn: a lone player in a closed ring of bonds round a rotator
    // turns the whole ring one cell round the rotator.
    if (moving_.size() == 1 && state.atom(moving_[0]).bonds.size() >= 2) {
        const int p = moving_[0];
        const BondList entries = state.atom(p).bonds;
        for (int first : entries) {
            const Atom& player = state.atom(p);
            const Atom& b = state.atom(first);
            const int rotator = board.pieceAtMidpoint(CornerKind::ROTATOR, b.x, b.y, player.toX, player.toY);
            if (rotator < 0) continue;
            int prev = p;
            int cur = first;
            bool closed = false;
            for (int step = 0; step < MAX_RING_WALK; ++step) {
                moving_.push_back(cur);
                Atom& c = state.atom(cur);
                const Atom& pr = state.atom(prev);
                c.toX = pr.x;
                c.toY = pr.y;
                if (board.pieceAtMidpoint(CornerKind::ROTATOR, pr.toX, pr.toY, c.x, c.y) != rotator) break;
                int next = -1;
                for (int e : c.bonds) {
                    if (e != prev) {
                        next = e;
                        break;
                    }
                }
                if (next < 0) break;
                ringTurn_ = true;
                prev = cur;
                cur = next;
                if (cur == p) {
                    closed = true;
                    break;
                }
            }
            if (closed) break;
            for (std::size_t k = 1; k < moving_.size(); ++k) {
                Atom& t = state.atom(moving_[k]);
                t.toX = t.x;
                t.toY = t.y;
            }
            moving_.resize(1);
            ringTurn_ = false;
        }
    }

    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        // Partner phase: movers pull their partners; atoms appended on the
        // way are handled in the same pass.
        for (std::size_t i = 0; i < moving_.size(); ++i) {
            Atom& a = state.atom(moving_[i]);
            a.willMove = true;
            if (board.solid(a.toX, a.toY) && valid_) {
                valid_ = false;
                invalidReason_ = BlockReason::WALL;
            }
            partners_.clear();
            for (int e : a.bonds)
                if (std::find(partners_.begin(), partners_.end(), e) == partners_.end()) partners_.push_back(e);
            for (int b : partners_) {
                const int index = indexInMoving(b);
                if (index < 0)
                    handlePair(board, state, a.id, b, false, static_cast<int>(i), pass);
                else if (index > static_cast<int>(i))
                    handlePair(board, state, a.id, b, true, static_cast<int>(i), pass);
            }
        }

        // Push phase: movers push the free atoms in their way.
        const std::size_t n = moving_.size();
        bool hitWall = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Atom& a = state.atom(moving_[k]);
            if (board.solid(a.toX, a.toY)) {
                if (valid_) invalidReason_ = BlockReason::WALL;
                valid_ = false;
                hitWall = true;
                break;
            }
            const int o = atomAt(a.toX, a.toY, a.id);
            if (o < 0 || state.atom(o).willMove) continue;
            const int ddx = a.toX - a.x;
            const int ddy = a.toY - a.y;
            Atom& pushed = state.atom(o);
            moving_.push_back(o);
            pushed.toX = pushed.x + ddx;
            pushed.toY = pushed.y + ddy;
            if (ddx != 0) result_.pushX = true;
            if (ddy != 0) result_.pushY = true;
            result_.pushed.push_back(o);
        }
        if (hitWall || moving_.size() == n) break;
        // Only the pushed atoms go on: next pass they pull their own partners.
        moving_.erase(moving_.begin(), moving_.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // Validation, in this order: two atoms in one cell, a stretched bond,
    // then anything the passes found.
    const std::size_t count = state.atoms.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Atom& a = state.atoms[i];
        for (std::size_t j = i + 1; j < count; ++j) {
            const Atom& b = state.atoms[j];
            if (a.toX == b.toX && a.toY == b.toY) {
                reject(state, BlockReason::SAME_CELL);
                return result_;
            }
        }
    }
    for (const Atom& a : state.atoms) {
        for (int e : a.bonds) {
            const Atom& b = state.atom(e);
            if (std::abs(a.toX - b.toX) + std::abs(a.toY - b.toY) != 1) {
                reject(state, BlockReason::BOND_STRETCHED);
                return result_;
            }
        }
    }
    if (!valid_) {
        reject(state, invalidReason_);
        return result_;
    }

    result_.accepted = true;
    Rules::checkBonders(state, result_.doubled, result_.used);
    Rules::findBonds(state, result_.doubled, result_.formed);
    result_.split = !result_.killed.empty();
    result_.bonder = !result_.doubled.empty();
    result_.turned = !result_.rotations.empty();

    // A cut bond leaves the lifetime list: the latest entry joining the pair.
    for (const AtomPair& cut : result_.killed) {
        for (std::size_t k = state.lifetimeBonds.size(); k-- > 0;) {
            if (state.lifetimeBonds[k].joins(cut.a0, cut.a1)) {
                state.lifetimeBonds.erase(state.lifetimeBonds.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
    }
    for (const Atom& a : state.atoms)
        if (a.toX != a.x || a.toY != a.y || a.rotateOffset != 0)
            result_.moves.push_back({a.id, a.x, a.y, a.toX, a.toY, a.rotateOffset});
    return result_;
}

void StepEngine::handlePair(const Board& board, PuzzleState& state, int a, int b, bool alreadyMoving,
                            int index, int pass) {
    Atom& mover = state.atom(a);
    Atom& partner = state.atom(b);
    partner.willMove = true;

    // The bond sweeps the corner between the mover's target and the
    // partner's place.
    const int splitter = board.pieceAtMidpoint(CornerKind::SPLITTER, mover.toX, mover.toY, partner.x, partner.y);
    const int rotator = board.pieceAtMidpoint(CornerKind::ROTATOR, mover.toX, mover.toY, partner.x, partner.y);
    const int bonder = board.pieceAtMidpoint(CornerKind::BONDER, mover.toX, mover.toY, partner.x, partner.y);

    if (splitter >= 0) {
        result_.killed.push_back({a, b, -1});
        mover.bonds.removeFirst(b);
        partner.bonds.removeFirst(a);
        // A single bond is cut and the partner stays; of a double bond one
        // bond is cut and the partner still follows.
        if (!mover.bonds.contains(b)) partner.willMove = false;
        result_.used.push_back(splitter);
    }

    const int oldX = partner.toX;
    const int oldY = partner.toY;
    if (partner.willMove) {
        partner.toX = partner.x + (mover.toX - mover.x);
        partner.toY = partner.y + (mover.toY - mover.y);
        if (!alreadyMoving) moving_.push_back(b);
    }

    if (rotator >= 0 && valid_) {
        partner.toX = mover.x;
        partner.toY = mover.y;
        int d;
        if (mover.x == mover.toX) {
            mover.rotateOffset += partner.toX - partner.x;
            d = mover.toY - mover.y;
        } else {
            mover.rotateOffset += partner.y - partner.toY;
            d = mover.x - mover.toX;
        }
        partner.rotateOffset += d;
        result_.used.push_back(rotator);
        const int bx0 = partner.x - mover.x;
        const int by0 = partner.y - mover.y;
        const int bx1 = partner.toX - mover.toX;
        const int by1 = partner.toY - mover.toY;
        const double angle = std::atan2(static_cast<double>(bx0 * by1 - by0 * bx1),
                                        static_cast<double>(bx0 * bx1 + by0 * by1));
        result_.rotations.push_back({rotator, a, b, board.cornerPieces()[static_cast<std::size_t>(rotator)].at, angle});
    }

    // A partner already on the move must not be sent elsewhere; the atoms of
    // a turning ring re-target each other in the first pass.
    if (alreadyMoving && (partner.toX != oldX || partner.toY != oldY) && !(ringTurn_ && pass == 0 && index < 4)) {
        if (valid_) invalidReason_ = BlockReason::CONFLICT;
        valid_ = false;
    }

    if (bonder >= 0) {
        result_.doubled.push_back({a, b, bonder});
        result_.used.push_back(bonder);
    }
}

void StepEngine::reject(PuzzleState& state, BlockReason reason) {
    result_.accepted = false;
    result_.reason = reason;
    result_.doubled.clear();
    result_.rotations.clear();
    result_.pushX = result_.pushY = false; // a refused step only says "nope"
    // Cut bonds come back at the ends of both lists, so a refused step can
    // reorder an atom's bonds.
    for (const AtomPair& cut : result_.killed) {
        state.atom(cut.a0).bonds.push_back(cut.a1);
        state.atom(cut.a1).bonds.push_back(cut.a0);
    }
    // The molecules that tried to move shake.
    visited_.clear();
    for (const Atom& a : state.atoms)
        if (a.willMove && std::find(visited_.begin(), visited_.end(), a.id) == visited_.end())
            Rules::recurse(state, a.id, visited_);
    std::sort(visited_.begin(), visited_.end());
    result_.shaking = visited_;
    for (Atom& a : state.atoms) {
        a.toX = a.x;
        a.toY = a.y;
        a.rotateOffset = 0;
        a.willMove = false;
    }
}

const StepResult& StepEngine::refuse(int direction, BlockReason reason) {
    result_.clear();
    result_.direction = direction;
    result_.reason = reason;
    return result_;
}

const StepResult& StepEngine::finish(const Board& board, PuzzleState& state) {
    if (!result_.accepted) return result_;
    for (Atom& a : state.atoms) {
        a.x = a.toX;
        a.y = a.toY;
    }
    for (const AtomPair& pair : result_.formed) Rules::bond(state, pair);
    for (const AtomPair& pair : result_.doubled) Rules::bond(state, pair);
    Rules::checkPlayerSwitch(board, state, &result_.end);
    result_.end.completed = Rules::firstIncompleteAtom(state) < 0;
    if (result_.end.completed) state.completed = true;
    return result_;
}

} // namespace rules
