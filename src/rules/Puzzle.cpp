/*
 * Runs the steps of one level in two halves, with pending_ marking the time between them.
 * beginStep opens a history record and lets the engine change the state; endStep finishes the step
 * and closes that record. Undo, redo and reset close a pending step first, so they work only from
 * a finished step.
 */
#include "rules/Puzzle.h"

#include "rules/Rules.h"

namespace rules {

Puzzle::Puzzle(std::shared_ptr<const Board> board) : board_(std::move(board)) { restart(); }

void Puzzle::restart() {
    state_ = Rules::initialState(*board_);
    history_.clear();
    pending_ = false;
}

void Puzzle::bond(const AtomPair& pair) { Rules::bond(state_, pair); }

const StepResult& Puzzle::beginStep(int direction) {
    if (pending_) endStep();
    if (state_.completed) {
        return engine_.refuse(direction, BlockReason::SOLVED);
    }
    // The record and the copy must both be taken before the engine runs, since begin works on
    // state_ itself; takeBack restores the copy.
    history_.startMove(state_, direction);
    beforeStep_ = state_;
    const StepResult& r = engine_.begin(*board_, state_, direction);
    if (r.accepted) {
        history_.confirmMove(r.formed, r.killed, r.doubled);
        pending_ = true;
    } else {
        history_.rejectMove();
    }
    return r;
}

const StepResult& Puzzle::endStep() {
    // After a refused step nothing is pending, so step hands back the result the engine already
    // holds.
    if (!pending_) return engine_.result();
    pending_ = false;
    const StepResult& r = engine_.finish(*board_, state_);
    history_.endMove(state_, r.formed);
    return r;
}

const StepResult& Puzzle::step(int direction) {
    beginStep(direction);
    return endStep();
}

bool Puzzle::takeBack() {
    if (!pending_) return false;
    pending_ = false;
    state_ = beforeStep_;
    history_.rejectMove();
    return true;
}

const HistorySnapshot* Puzzle::undo() {
    if (pending_) endStep();
    return history_.undo(state_);
}

const HistorySnapshot* Puzzle::redo() {
    if (pending_) endStep();
    return history_.redo(state_);
}

Puzzle::ResetOutcome Puzzle::reset() {
    if (pending_) endStep();
    ResetOutcome outcome;
    if (state_.completed) {
        restart();
        outcome.restarted = true;
        return outcome;
    }
    if (history_.undoStack().empty()) return outcome;
    // Counted now, because the rewinding below empties the stack.
    outcome.steps = static_cast<int>(history_.undoStack().size());
    outcome.schedule = ResetSchedule::forSteps(outcome.steps);
    // Each rewound step goes to the redo stack; the closing undo that finds
    // the stack empty also empties the lifetime bonds.
    while (history_.undo(state_) != nullptr) {
    }
    return outcome;
}

} // namespace rules
