/*
 * Keeps each step as a full record of all atoms before and after it, and moves that record between
 * two stacks. Undo and redo copy the recorded values into the state and run no rules. A step calls
 * startMove, then either rejectMove, or confirmMove followed by endMove.
 */
#include "rules/History.h"

namespace rules {

// Must run before the step changes the state, as it copies the values to return to. A snapshot
// still open is replaced.
void History::startMove(const PuzzleState& state, int direction) {
    HistorySnapshot s;
    s.direction = direction;
    s.lifetimeBondsBefore = state.lifetimeBonds;
    s.orderBefore = state.order;
    s.atoms.reserve(state.order.size());
    for (std::uint8_t id : state.order) {
        const Atom& a = state.atom(id);
        HistorySnapshotAtom e;
        e.atom = a.id;
        e.beforeX = a.x;
        e.beforeY = a.y;
        e.bondsBefore = a.bonds;
        e.wasPlayerBefore = a.isPlayer;
        s.atoms.push_back(e);
    }
    snapshot_ = std::move(s);
}

void History::confirmMove(const std::vector<AtomPair>& formed, const std::vector<AtomPair>& killed,
                          const std::vector<AtomPair>& doubled) {
    if (!snapshot_) return;
    // Cleared on confirming and not in startMove, so a refused step leaves the undone steps
    // available to redo.
    redoStack_.clear();
    snapshot_->formedBonds = formed;
    snapshot_->killedBonds = killed;
    snapshot_->doubledBonds = doubled;
}

void History::rejectMove() { snapshot_.reset(); }

void History::endMove(const PuzzleState& state, const std::vector<AtomPair>& formed) {
    if (!snapshot_) return;
    HistorySnapshot& s = *snapshot_;
    // Replaces the list given to confirmMove; the killed and doubled bonds stay as confirmed.
    s.formedBonds = formed;
    s.lifetimeBondsAfter = state.lifetimeBonds;
    s.orderAfter = state.order;
    s.completedAfter = state.completed;
    for (HistorySnapshotAtom& e : s.atoms) {
        const Atom& a = state.atom(e.atom);
        e.afterX = a.x;
        e.afterY = a.y;
        e.hasRotateOffset = true;
        e.rotateOffset = a.rotateOffset;
        e.bondsAfter = a.bonds;
        e.isPlayerAfter = a.isPlayer;
    }
    s.closed = true;
    // `s` refers into `snapshot_`, so the record is moved out before the reset.
    undoStack_.push_back(std::move(s));
    snapshot_.reset();
}

const HistorySnapshot* History::undo(PuzzleState& state) {
    if (undoStack_.empty()) {
        state.lifetimeBonds.clear();
        return nullptr;
    }
    // The record moves first and is then read from its new place. The returned pointer leads into
    // `redoStack_` and holds only until that stack changes. After steps A and B, one undo leaves A
    // to undo and B to redo.
    redoStack_.push_back(std::move(undoStack_.back()));
    undoStack_.pop_back();
    const HistorySnapshot& s = redoStack_.back();
    state.lifetimeBonds = s.lifetimeBondsBefore;
    for (const HistorySnapshotAtom& e : s.atoms) {
        Atom& a = state.atom(e.atom);
        a.isPlayer = e.wasPlayerBefore;
        // The target is set along with the place, so no leftover of the undone step's movement
        // remains.
        a.x = a.toX = e.beforeX;
        a.y = a.toY = e.beforeY;
        a.bonds = e.bondsBefore;
        a.rotateOffset = 0;
    }
    // The order of the atom list is part of the state: a step that switched
    // players re-sorted it, and keeping the sorted list after undoing the
    // step would leave a former player ahead in bonding.
    state.order = s.orderBefore;
    state.completed = false;
    return &s;
}

const HistorySnapshot* History::redo(PuzzleState& state) {
    if (redoStack_.empty()) return nullptr;
    undoStack_.push_back(std::move(redoStack_.back()));
    redoStack_.pop_back();
    const HistorySnapshot& s = undoStack_.back();
    state.lifetimeBonds = s.lifetimeBondsAfter;
    for (const HistorySnapshotAtom& e : s.atoms) {
        Atom& a = state.atom(e.atom);
        a.x = a.toX = e.afterX;
        a.y = a.toY = e.afterY;
        a.bonds = e.bondsAfter;
        a.isPlayer = e.isPlayerAfter;
        a.rotateOffset = 0;
    }
    state.order = s.orderAfter;
    // Taken from the record, so redoing the step that completed the level completes it again.
    state.completed = s.completedAfter;
    return &s;
}

// Drops an open snapshot too, so an endMove that follows does nothing.
void History::clear() {
    undoStack_.clear();
    redoStack_.clear();
    snapshot_.reset();
}

} // namespace rules
