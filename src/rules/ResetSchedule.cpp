/*
 * Turns a step count into settings for a reset: fewer updates per step as the history grows, and a
 * mask marking which steps are animated.
 */
#include "rules/ResetSchedule.h"

namespace rules {

ResetSchedule ResetSchedule::forSteps(int steps) {
    ResetSchedule schedule;
    if (steps <= 0) return schedule;
    schedule.updatesPerStep = steps < 10 ? 4 : steps < 20 ? 3 : steps < 40 ? 2 : 1;
    schedule.skip = steps > 90 ? steps / 90 : 0;
    int counter = 0;
    schedule.animated.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        // With 200 steps skip is 2, so the mask repeats false, false, true.
        if (schedule.skip != 0 && counter < schedule.skip) {
            ++counter;
            schedule.animated.push_back(false);
        } else {
            counter = 0;
            schedule.animated.push_back(true);
        }
    }
    return schedule;
}

} // namespace rules
