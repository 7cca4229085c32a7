#pragma once

#include <cstdint>

namespace platform {

// The run time's own uniform random numbers, for choices that change only
// how something looks. Unseeded, they differ from run to run. They are
// apart from the engine's seeded generator, whose sequences the game
// repeats on purpose, and never draw from it. Main thread only.
class Random {
public:
    // A uniform number in [0, 1).
    static double random();

    // Starts the sequence again from `seed`. A headless test seeds it, as
    // it sets a virtual clock, so that its runs look alike.
    static void seed(uint64_t seed);
};

} // namespace platform
