#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "rules/HistorySnapshot.h"

namespace rules {
class Puzzle;
}

// The stored form of a level's undo history ("savedUndoStack"): one record
// per step, oldest first, with atoms named by their ids and positions and
// swings in pixels (cells of `tileSize`). The store is a file on the player's disk,
// so what is read back is checked: a record that does not fit the level is
// refused, never half used. Plain data in, plain data out; the level's
// History wraps it.
class SavedUndoStack {
public:
    static nlohmann::json toData(const rules::HistorySnapshot& snapshot, int tileSize);
    // Null when the record is not one, or names an atom outside
    // 0 .. atomCount - 1. An odd pair list pairs its last id with atom 0.
    static std::optional<rules::HistorySnapshot> fromData(const nlohmann::json& record, int atomCount, int tileSize);
    // Plays the stored steps on a fresh puzzle; each must be taken and end
    // where it was recorded. False, and the puzzle back at its start, when
    // any does not.
    static bool replay(rules::Puzzle& puzzle, const nlohmann::json& list, int tileSize);
};
