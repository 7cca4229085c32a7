/*
 * Pins down the exact results of the FP helpers: random numbers, arithmetic, angles, distances,
 * list operations, sorting and colour conversion. The random tests set the seed first, because the
 * generator's state is static and carries over from one call to the next. Expected values are
 * often exact, so a change in rounding, in the number of random draws or in the order of sorting
 * steps shows up as a failure. Edge cases such as empty lists, zero steps and reversed bounds are
 * checked beside the ordinary ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "platform/Error.h"

using net::reruveruz::FP;
using net::reruveruz::Record;

// Each step multiplies the state by 16807 modulo 2147483647. The second state divided by the
// modulus is about 0.1315, so rand(100) gives 13, and get_random returns the third state as a
// plain fraction.
TEST(FPRandom, ParkMillerSequenceFromSeedOne) {
    FP::set_randomSeed(1);
    EXPECT_EQ(FP::rand(100), 0); // state 16807
    EXPECT_EQ(FP::_seed, 16807);
    EXPECT_EQ(FP::rand(100), 13); // state 16807²
    EXPECT_EQ(FP::_seed, 282475249);
    EXPECT_EQ(FP::get_random(), 1622650073 / 2147483647.0);
}

// The setter returns the value written, while the getter returns the clamped one. Zero has to be
// kept out, as the generator multiplies its state and would stay at zero; 2147483647 is the
// modulus and equals zero there.
TEST(FPRandom, SeedIsClampedButReadBackAsSet) {
    struct Case {
        int32_t written, state;
    };
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{2147483647, 2147483646}, Case{12345, 12345}}) {
        EXPECT_EQ(FP::set_randomSeed(c.written), c.written);
        EXPECT_EQ(FP::_seed, c.state);
        EXPECT_EQ(FP::get_randomSeed(), c.state);
    }
    FP::get_random();
    EXPECT_EQ(FP::get_randomSeed(), 12345) << "the seed last set, not the current state";
}

TEST(FPRandom, RandReachesBothEndsAtHalfTheWeight) {
    FP::set_randomSeed(42);
    // Eight counters, because rand(7) includes 7 itself.
    std::vector<int> hits(8);
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
        int32_t v = FP::rand(7);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 7);
        ++hits[static_cast<size_t>(v)];
    }
    // Inner values get 1/7 of the draws, the two ends 1/14 each.
    for (int v = 1; v < 7; ++v) EXPECT_NEAR(hits[static_cast<size_t>(v)], draws / 7.0, draws * 0.01);
    // Rounding to the nearest integer leaves each end half an interval, [0, 0.5) and [6.5, 7], so
    // about 5000 draws where an inner value gets 10000.
    EXPECT_NEAR(hits[0], draws / 14.0, draws * 0.01);
    EXPECT_NEAR(hits[7], draws / 14.0, draws * 0.01);

    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        int32_t v = FP::rand(1);
        ASSERT_TRUE(v == 0 || v == 1);
        ones += v;
        ASSERT_EQ(FP::rand(0), 0);
    }
    // With a range of 1 the two ends are all there is, so their equal half weights make an even
    // split.
    EXPECT_NEAR(ones, 5000, 300);
}

TEST(FPRandom, ChooseCanYieldNothing) {
    FP::set_randomSeed(7);
    int nothing = 0, five = 0;
    for (int i = 0; i < 1000; ++i) {
        // The result can be empty even for a list with an item in it, so a caller has to test it
        // before use.
        auto v = FP::choose({5});
        if (!v) ++nothing;
        else if (*v == 5) ++five;
    }
    EXPECT_GT(nothing, 0);
    EXPECT_GT(five, 0);
    // The sum rules out a third outcome: a draw gives the item or nothing.
    EXPECT_EQ(nothing + five, 1000);

    std::vector<std::string> abc{"a", "b", "c"};
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        if (auto v = FP::choose(abc)) seen.insert(*v);
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    std::vector<int> empty;
    EXPECT_FALSE(FP::choose(empty));
}

TEST(FPRandom, ShuffleIsAReproduciblePermutation) {
    FP::set_randomSeed(1);
    std::vector<int> a{0, 1, 2, 3, 4, 5, 6, 7};
    FP::shuffle(a);
    // A fixed order for a fixed seed ties down how many numbers are drawn and how they are used,
    // which a check for a valid permutation would miss.
    EXPECT_EQ(a, (std::vector<int>{1, 3, 6, 5, 2, 4, 7, 0}));
    for (int seed = 1; seed < 200; ++seed) {
        FP::set_randomSeed(seed);
        std::vector<int> b{0, 1, 2, 3, 4, 5, 6, 7};
        FP::shuffle(b);
        // Sorting the result back to 0 to 7 shows that no element was lost or doubled.
        std::vector<int> sorted = b;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
    std::vector<int> one{9};
    FP::set_randomSeed(3);
    FP::shuffle(one);
    EXPECT_EQ(one, std::vector<int>{9});
    EXPECT_EQ(FP::_seed, 3) << "a one-element list draws nothing";
}

TEST(FPMaths, Numbers) {
    EXPECT_EQ(FP::clamp(5, 10, 0), 5);
    EXPECT_EQ(FP::clamp(-1, 10, 0), 0);
    EXPECT_EQ(FP::clamp(11, 10, 0), 10);
    // The two bounds may come in either order.
    EXPECT_EQ(FP::clamp(11, 0, 10), 10);
    EXPECT_EQ(FP::approach(0, 10, 3), 3);
    // The step of 3 would pass the target, so the result stops at 10.
    EXPECT_EQ(FP::approach(9, 10, 3), 10);
    EXPECT_EQ(FP::approach(20, 10, 3), 17);
    EXPECT_EQ(FP::lerp(2, 4, 0.5), 3);
    EXPECT_EQ(FP::lerp(2, 4), 4);
    EXPECT_EQ(FP::sign(-0.1), -1);
    EXPECT_EQ(FP::sign(0), 0);
    EXPECT_EQ(FP::scale(5, 0, 10, 100, 200), 150);
    // The output range runs downwards: 20 maps to 200 − 200 = 0, which is then clamped to 100, the
    // lower end.
    EXPECT_EQ(FP::scaleClamp(20, 0, 10, 200, 100), 100);
    EXPECT_EQ(FP::scaleClamp(-5, 0, 10, 200, 100), 200);
}

TEST(FPMaths, ScreenAngles) {
    // Screen y grows downwards while angles grow anticlockwise, so a point below is at 270 and one
    // above is at 90.
    EXPECT_EQ(FP::angle(0, 0, 0, 10), 270);
    EXPECT_EQ(FP::angle(0, 0, 10, 0), 0);
    EXPECT_EQ(FP::angle(0, 0, 0, -10), 90);
    // The raw difference of −340 is brought into the range above −180 up to 180 by adding 360.
    // Both half turns therefore come out as 180.
    EXPECT_EQ(FP::angleDiff(170, -170), 20);
    EXPECT_EQ(FP::angleDiff(0, 180), 180);
    EXPECT_EQ(FP::angleDiff(0, -180), 180);
    EXPECT_TRUE(std::isnan(FP::angleDiff(0, INFINITY))) << "an infinite angle must not loop forever";

    platform::Point p;
    FP::angleXY(p, 90, 10);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, -10, 1e-12);

    platform::Point q(3, 4), anchor(0, 0);
    // The point is at distance 5, so it is scaled by 2.5 / 5 to (1.5, 2).
    FP::anchorTo(q, anchor, 2.5);
    EXPECT_NEAR(q.x, 1.5, 1e-12);
    EXPECT_NEAR(q.y, 2, 1e-12);
    FP::rotateAround(q, anchor, 90);
    EXPECT_NEAR(std::hypot(q.x, q.y), 2.5, 1e-12);
    // The rotation adds to the present angle, about 306.87, and the sum of 396.87 wraps to 36.87.
    EXPECT_NEAR(FP::angle(0, 0, q.x, q.y), std::fmod(FP::angle(0, 0, 1.5, 2) + 90, 360), 1e-9);

    platform::Point s(0, 0);
    FP::stepTowards(s, 10, 0, 3);
    EXPECT_EQ(s, platform::Point(3, 0));
    // The target is 1 away and the step is 3, so the point lands on it without overshooting.
    FP::stepTowards(s, 4, 0, 3);
    EXPECT_EQ(s, platform::Point(4, 0));
    // The padding of 2 moves the lower limits from 10 to 12, and the point (4, 0) is below both.
    FP::clampInRect(s, 10, 10, 20, 20, 2);
    EXPECT_EQ(s, platform::Point(12, 12));
}

TEST(FPMaths, Distances) {
    EXPECT_EQ(FP::distance(0, 0, 3, 4), 5);
    EXPECT_EQ(FP::distance(3, 4), 5);
    struct Rects {
        double x1, y1, w1, h1, x2, y2, w2, h2, expected;
    };
    // The gaps are whole numbers, the diagonal one a 3-4-5 triangle, so exact comparison works.
    // The last row swaps the diagonal pair to show that order does not matter.
    const Rects cases[] = {
        {0, 0, 10, 10, 10, 0, 10, 10, 0},  // touching: no overlap on x, gap 0
        {0, 0, 10, 10, 5, 5, 10, 10, 0},   // overlapping
        {0, 0, 10, 10, 0, 15, 10, 10, 5},  // above, overlapping on x
        {20, 0, 10, 10, 0, 0, 10, 10, 10}, // right of, overlapping on y
        {0, 0, 10, 10, 13, 14, 5, 5, 5},   // diagonal: corners (10,10) and (13,14)
        {13, 14, 5, 5, 0, 0, 10, 10, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FP::distanceRects(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected);
    EXPECT_EQ(FP::distanceRectPoint(10, 5, 0, 0, 10, 10), 0); // on the edge
    EXPECT_EQ(FP::distanceRectPoint(15, 5, 0, 0, 10, 10), 5);
    EXPECT_EQ(FP::distanceRectPoint(5, -3, 0, 0, 10, 10), 3);
    EXPECT_EQ(FP::distanceRectPoint(13, 14, 0, 0, 10, 10), 5);
}

TEST(FPLists, NextPrevSwapFrames) {
    std::vector<int> opts{1, 2, 3};
    EXPECT_EQ(FP::next(3, opts), 1);
    EXPECT_EQ(FP::next(3, opts, false), 3);
    EXPECT_EQ(FP::prev(1, opts, false), 1);
    EXPECT_EQ(FP::prev(1, opts), 3);
    // A value that is not in the list leads to the first element here, as it does for prev without
    // looping.
    EXPECT_EQ(FP::next(9, opts), 1);
    EXPECT_EQ(FP::prev(9, opts, false), 1);
    EXPECT_EQ(FP::swap(1, 1, 2), 2);
    // A value equal to neither option gives the first one.
    EXPECT_EQ(FP::swap(5, 1, 2), 1);

    std::vector<int> none;
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand.
    try {
        FP::next(1, none);
        FAIL() << "looping over an empty list must fail";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Mod by 0 Error.");
    }
    EXPECT_THROW(FP::prev(1, none, false), platform::Error);

    // The last argument is the number of frames skipped, so the step is one more: 2 here, and 3 on
    // the next line, where 7 would pass the end at 6. A skip of −1 makes the step 0.
    EXPECT_EQ(FP::frames(5, 1, 1), (std::vector<int32_t>{5, 3, 1}));
    EXPECT_EQ(FP::frames(1, 6, 2), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(FP::frames(2, 2), (std::vector<int32_t>{2}));
    EXPECT_THROW(FP::frames(0, 5, -1), platform::Error) << "a zero step would never end";
}

TEST(FPLists, IntegerRemainderTruncates) {
    using net::reruveruz::detail::mod;
    EXPECT_EQ(mod(7, 3), 1);
    EXPECT_EQ(mod(-7, 3), -1);
    EXPECT_EQ(mod(7, -3), 1);
    // Plain C++ leaves this remainder undefined because the quotient overflows, so it needs its
    // own case.
    EXPECT_EQ(mod(INT32_MIN, -1), 0);
    EXPECT_THROW(mod(1, 0), platform::Error);
}

TEST(FPLists, RemoveTakesTheFirstOccurrence) {
    std::vector<int> a{1, 2, 3, 2};
    EXPECT_TRUE(FP::remove(a, 2));
    // The remaining elements keep their order, so the gap is closed by shifting and not by moving
    // the last one in.
    EXPECT_EQ(a, (std::vector<int>{1, 3, 2}));
    EXPECT_FALSE(FP::remove(a, 9));
    EXPECT_EQ(a.size(), 3u);
}

// The order of equal keys is the quicksort's own, not a stable sort's.
TEST(FPLists, SortByFollowsTheQuicksort) {
    std::vector<std::shared_ptr<Record>> items;
    const std::string labels = "abcdefg";
    const int keys[] = {3, 1, 2, 1, 3, 2, 1};
    for (size_t i = 0; i < labels.size(); ++i)
        items.push_back(Record::make({{"label", std::string(1, labels[i])}, {"key", keys[i]}}));
    auto order = [](std::vector<std::shared_ptr<Record>> v) {
        std::string s;
        for (auto& r : v) s += r->getProperty("label").toStringValue();
        return s;
    };
    auto asc = items;
    FP::sortBy(asc, "key");
    EXPECT_EQ(order(asc), "dgbfcae"); // a stable sort would give "bdgcfae"
    auto desc = items;
    FP::sortBy(desc, "key", false);
    // This is not the ascending result reversed, which would be "eacfbgd"; the descending sort
    // makes its own swaps among equal keys.
    EXPECT_EQ(order(desc), "eafcgbd");

    std::vector<int32_t> ints{5, 3, 9, 1, 3, 7};
    FP::sort(ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 3, 3, 5, 7, 9}));
    std::vector<int32_t> emptyList;
    FP::sort(emptyList);

    auto bad = items;
    // Copying the vector copies pointers, so this also changes the record in items. The failure
    // checks therefore come after the ordering ones.
    bad[3]->setProperty("key", "text");
    EXPECT_THROW(FP::sortBy(bad, "key"), platform::Error);
    EXPECT_THROW(FP::sortBy(items, "missing"), platform::Error);
}

TEST(FPColours, Conversions) {
    EXPECT_EQ(FP::getColorRGB(0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(FP::getColorHSV(0, 1, 1), 0xFF0000u);
    EXPECT_EQ(FP::getColorHSV(1.0 / 3, 1, 1), 0x00FF00u);
    EXPECT_EQ(FP::getColorHSV(0, 0, 0.5), 0x7F7F7Fu); // 127.5 truncates to 127
    EXPECT_EQ(FP::getColorHSV(1, 1, 1), 0xFF0000u);    // a full turn is red again
    // Inputs outside 0 to 1 are clamped, so 2, −1 and 3 act as 1, 0 and 1.
    EXPECT_EQ(FP::getColorHSV(2, -1, 3), FP::getColorHSV(1, 0, 1));
    EXPECT_EQ(FP::getColorHue(0x00FF00), 1.0 / 3);
    EXPECT_EQ(FP::getColorHue(0x0000FF), 240.0 / 360);
    EXPECT_EQ(FP::getColorHue(0x808080), 0);
    EXPECT_EQ(FP::getColorSaturation(0x7F7F7F), 0);
    // Black has a largest channel of 0, so saturation needs a case that avoids dividing by it.
    EXPECT_EQ(FP::getColorSaturation(0x000000), 0);
    EXPECT_EQ(FP::getColorSaturation(0xFF8000), 1);
    EXPECT_EQ(FP::getColorValue(0xFF0000), 1);
    EXPECT_EQ(FP::getRed(0xFF123456u), 0x12);
    EXPECT_EQ(FP::getGreen(0xFF123456u), 0x34);
    EXPECT_EQ(FP::getBlue(0xFF123456u), 0x56);

    EXPECT_EQ(FP::colorLerp(0xFF000000u, 0xFFFFFFFFu, 0.5), 0xFF808080u); // 127.5 rounds up
    EXPECT_EQ(FP::colorLerp(0x11223344u, 0x55667788u, 0), 0x11223344u);
    EXPECT_EQ(FP::colorLerp(0x11223344u, 0x55667788u), 0x55667788u);
    // All four channels are blended separately, alpha included: alpha and blue reach 63.75 and
    // round to 0x40, red falls to 191.25 and rounds to 0xBF.
    EXPECT_EQ(FP::colorLerp(0x00FF0000u, 0xFF0000FFu, 0.25), 0x40BF0040u);
}
