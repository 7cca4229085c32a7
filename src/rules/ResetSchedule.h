#pragma once

#include <vector>

namespace rules {

// How a reset plays back: each recorded step is undone either instantly or
// animated over `updatesPerStep` updates. Long histories run faster, and
// beyond 90 steps some are applied instantly between animated ones.
struct ResetSchedule {
    int updatesPerStep = 0;
    int skip = 0;               // instant steps before each animated one
    std::vector<bool> animated; // one entry per step, most recent first

    static ResetSchedule forSteps(int steps);
};

} // namespace rules
