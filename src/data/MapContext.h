#pragma once

#include <optional>
#include <utility>

#include "data/CompletionMarks.h"

// What the registry's map queries and the unlock rule read from outside the
// level data: the active save slot, the map screen and the run mode. The
// data layer sits below all of these, so the caller hands them in.
struct MapContext {
    // The active slot's completion marks; null counts as nothing completed.
    const CompletionMarks* completed = nullptr;
    // The active slot opens every level of the map.
    bool unlockall = false;
    // The pack arranger is open: every cell counts as open.
    bool editing = false;
    // A first solve whose result the map has not shown yet.
    bool levelJustCompleted = false;
    // The map cursor's cell on the campaign layout (which, while a solve is
    // being shown, is the level just solved); absent when it has none.
    std::optional<std::pair<double, double>> cursorCell;
    // Trade-show mode and editor-only runs hide the bonus levels.
    bool expoMode = false;
    bool justEditor = false;
};
