#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Random.h"

using platform::Random;

namespace {

std::vector<double> draws(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(Random::random());
    return values;
}

// A seed starts its sequence again wherever the generator had got to, and
// another seed gives another sequence; each number lies in [0, 1), and
// they spread over all of it.
TEST(RunTimeRandom, ASeedRepeatsItsSequenceOfNumbersFromZeroUpToOne) {
    Random::seed(7);
    const std::vector<double> first = draws(2000);
    draws(3);
    Random::seed(7);
    EXPECT_EQ(draws(2000), first);
    Random::seed(8);
    EXPECT_NE(draws(2000), first);

    int tenths[10] = {};
    for (const double v : first) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1);
        ++tenths[static_cast<int>(v * 10)];
    }
    for (const int count : tenths) EXPECT_GT(count, 120) << "about 200 in each tenth";
}

// The numbers of a seed are the same on every machine and standard library:
// those of the standard's 64-bit Mersenne Twister, each draw's top 53 bits.
// The standard names its 10000th draw from its default seed.
TEST(RunTimeRandom, ASeedGivesTheSameNumbersEverywhere) {
    Random::seed(5489);
    double last = 0;
    for (int i = 0; i < 10000; ++i) last = Random::random();
    EXPECT_EQ(last, std::ldexp(static_cast<double>(9981545732273789042ull >> 11), -53));
}

} // namespace
