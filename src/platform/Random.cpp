#include "platform/Random.h"

#include <random>

namespace platform {

namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 source{std::random_device{}()};
    return source;
}

} // namespace

double Random::random() {
    // The top 53 bits of a draw, a double's whole precision: never 1, and
    // for a seed the same numbers with every standard library (whose
    // distributions are each its own).
    return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

void Random::seed(uint64_t seed) { generator().seed(seed); }

} // namespace platform
