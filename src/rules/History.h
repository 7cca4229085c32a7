#pragma once

#include <optional>
#include <vector>

#include "rules/HistorySnapshot.h"
#include "rules/PuzzleState.h"

namespace rules {

// Undo and redo of a level as state operations. Each step attempt opens a
// snapshot (`startMove`), which is then confirmed or dropped; a confirmed
// one is closed when the step ends (`endMove`) and goes on the undo stack.
class History {
public:
    void startMove(const PuzzleState& state, int direction);
    void confirmMove(const std::vector<AtomPair>& formed, const std::vector<AtomPair>& killed,
                     const std::vector<AtomPair>& doubled);
    void rejectMove();
    void endMove(const PuzzleState& state, const std::vector<AtomPair>& formed);

    // Puts the state back to before the most recent step and returns that
    // step's record. With nothing to undo the lifetime bonds are emptied and
    // the result is null.
    const HistorySnapshot* undo(PuzzleState& state);

    // Replays the most recently undone step; null when there is none.
    const HistorySnapshot* redo(PuzzleState& state);

    bool pending() const { return snapshot_.has_value(); }
    bool hasUndo() const { return !undoStack_.empty() || pending(); }
    const std::vector<HistorySnapshot>& undoStack() const { return undoStack_; }
    const std::vector<HistorySnapshot>& redoStack() const { return redoStack_; }
    void clear();

private:
    std::vector<HistorySnapshot> undoStack_;
    std::vector<HistorySnapshot> redoStack_;
    std::optional<HistorySnapshot> snapshot_;
};

} // namespace rules
