#pragma once

#include <cstdint>
#include <vector>

#include "rules/AtomPair.h"
#include "rules/BondList.h"

namespace rules {

// One atom in one recorded step.
struct HistorySnapshotAtom {
    int atom = 0;
    bool hasRotateOffset = false; // set when the step closes
    int rotateOffset = 0;         // cells, as the step left it
    int beforeX = 0, beforeY = 0;
    BondList bondsBefore;
    bool wasPlayerBefore = false;
    int afterX = 0, afterY = 0;
    BondList bondsAfter;
    bool isPlayerAfter = false;
};

// The record of one accepted step: every atom before and after it, the bonds
// it made, cut and doubled, and the order of the atom list on both sides, so
// undo and redo return exactly to a recorded state.
struct HistorySnapshot {
    int direction = 0;
    std::vector<AtomPair> lifetimeBondsBefore;
    std::vector<AtomPair> lifetimeBondsAfter;
    std::vector<AtomPair> formedBonds;
    std::vector<AtomPair> killedBonds;
    std::vector<AtomPair> doubledBonds;
    std::vector<HistorySnapshotAtom> atoms; // in the order of the atom list when the step started
    std::vector<std::uint8_t> orderBefore;
    std::vector<std::uint8_t> orderAfter;
    bool closed = false;
    bool completedAfter = false;
};

} // namespace rules
