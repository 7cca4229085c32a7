#pragma once

#include <memory>

#include "rules/Board.h"
#include "rules/History.h"
#include "rules/PuzzleState.h"
#include "rules/ResetSchedule.h"
#include "rules/StepEngine.h"

namespace rules {

// One level being played: its board, its state and its history. The level
// world calls `beginStep` when a step starts and `endStep` when the step's
// animation ends; the level tool and the solver's checks call `step`.
class Puzzle {
public:
    explicit Puzzle(std::shared_ptr<const Board> board);

    const Board& board() const { return *board_; }
    const PuzzleState& state() const { return state_; }
    const History& history() const { return history_; }
    bool completed() const { return state_.completed; }
    bool stepPending() const { return pending_; }

    // Decides a step. When accepted, the step stays pending until `endStep`.
    // A pending step is closed first. A solved level takes no steps.
    const StepResult& beginStep(int direction);
    // Closes the pending step: bonds, player switch, history, completion.
    const StepResult& endStep();
    const StepResult& step(int direction);

    // Undo and redo return the step they undid or replayed (valid until the
    // next call that changes the history), or null when there was none.
    const HistorySnapshot* undo();
    const HistorySnapshot* redo();
    // Takes a pending step back as if it had never begun (a swipe drawn
    // back before it was finished). False when no step is pending.
    bool takeBack();

    // Reset rewinds every step; on a solved level it restarts the level
    // instead. With nothing to undo nothing changes.
    struct ResetOutcome {
        bool restarted = false;
        int steps = 0;           // steps rewound
        ResetSchedule schedule;  // how the world plays them back
    };
    ResetOutcome reset();

    // The level as it starts, with an empty history.
    void restart();

    // Makes a bond outside any step, for a picture of a molecule that bonds
    // its atoms by a pass of its own: it joins the lifetime bonds, and the
    // undo history records nothing.
    void bond(const AtomPair& pair);

private:
    std::shared_ptr<const Board> board_;
    PuzzleState state_;
    History history_;
    StepEngine engine_;
    bool pending_ = false;
    PuzzleState beforeStep_;
};

} // namespace rules
