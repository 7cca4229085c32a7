/*
 * Checks the easing functions by calling them directly and comparing doubles, for the most part
 * with exact equality, so a rewritten formula that rounds differently fails here. A shared table
 * of named curves feeds the end-point and midpoint tests, and the name selects the expected value
 * where a curve misses the round number. The other tests take samples, constants, overshoot,
 * inputs outside 0 to 1 and lookup by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/utils/Ease.h"

using net::reruveruz::utils::Ease;

namespace {

// The name is more than a label: the expectation functions and the "InOut" filter choose by it, so
// a misspelt one silently gets the default expectations.
struct Curve {
    const char* name;
    double (*f)(double);
};

// Built once, on the first call. A curve added here is picked up by the end-point test and, if its
// name contains "InOut", by the midpoint test.
const std::vector<Curve>& curves() {
    static const std::vector<Curve> all = {
        {"quadIn", Ease::quadIn},       {"quadOut", Ease::quadOut},       {"quadInOut", Ease::quadInOut},
        {"cubeIn", Ease::cubeIn},       {"cubeOut", Ease::cubeOut},       {"cubeInOut", Ease::cubeInOut},
        {"quartIn", Ease::quartIn},     {"quartOut", Ease::quartOut},     {"quartInOut", Ease::quartInOut},
        {"quintIn", Ease::quintIn},     {"quintOut", Ease::quintOut},     {"quintInOut", Ease::quintInOut},
        {"sineIn", Ease::sineIn},       {"sineOut", Ease::sineOut},       {"sineInOut", Ease::sineInOut},
        {"bounceIn", Ease::bounceIn},   {"bounceOut", Ease::bounceOut},   {"bounceInOut", Ease::bounceInOut},
        {"circIn", Ease::circIn},       {"circOut", Ease::circOut},       {"circInOut", Ease::circInOut},
        {"expoIn", Ease::expoIn},       {"expoOut", Ease::expoOut},       {"expoInOut", Ease::expoInOut},
        {"backIn", Ease::backIn},       {"backOut", Ease::backOut},       {"backInOut", Ease::backInOut},
    };
    return all;
}

// The exceptions are powers of two: 2^-10 for expoIn, half of that for expoInOut, and 2^-52, a
// rounding residue, for backOut.
double expectedAt0(const std::string& n) {
    if (n == "expoIn") return 0.0009765625;
    if (n == "expoInOut") return 0.00048828125;
    if (n == "backOut") return 2.220446049250313e-16;
    return 0;
}

// Mirrors the start values: expoOut ends 2^-10 short of 1 and expoInOut 2^-11 short, while backIn
// and sineIn miss by 2^-52 and 2^-53.
double expectedAt1(const std::string& n) {
    if (n == "expoOut") return 0.9990234375;
    if (n == "expoInOut") return 0.99951171875;
    if (n == "backIn") return 0.9999999999999998;
    if (n == "sineIn") return 0.9999999999999999;
    return 1;
}

} // namespace

// The end points are exact doubles, including the few curves whose formula
// misses 0 or 1 by a rounding step or by design.
TEST(Ease, EndPointsAreExact) {
    for (const auto& c : curves()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(0), expectedAt0(c.name));
        EXPECT_EQ(c.f(1), expectedAt1(c.name));
    }
}

TEST(Ease, InOutCurvesPassThroughTheMiddle) {
    for (const auto& c : curves()) {
        std::string n = c.name;
        if (n.find("InOut") == std::string::npos) continue;
        SCOPED_TRACE(n);
        // The two odd values are the doubles directly below and above 0.5.
        double expected = n == "sineInOut" ? 0.49999999999999994 : n == "backInOut" ? 0.5000000000000001 : 0.5;
        EXPECT_EQ(c.f(0.5), expected);
    }
}

TEST(Ease, StatedSamples) {
    struct Sample {
        double (*f)(double);
        double t, expected;
    };
    // These results are finite binary fractions, so exact comparison is fair: quadOut at 0.25 is 1
    // - 0.75 * 0.75 = 0.4375.
    const Sample samples[] = {
        {Ease::bounceOut, 0.25, 0.47265625}, {Ease::bounceOut, 0.5, 0.765625}, {Ease::bounceOut, 0.75, 0.97265625},
        {Ease::quadOut, 0.25, 0.4375},       {Ease::quadOut, 0.5, 0.75},       {Ease::quadOut, 0.75, 0.9375},
        {Ease::quadIn, 0.25, 0.0625},        {Ease::quadIn, 0.5, 0.25},        {Ease::quadIn, 0.75, 0.5625},
    };
    for (const auto& s : samples) EXPECT_EQ(s.f(s.t), s.expected) << "t = " << s.t;
}

TEST(Ease, ConstantsAndOvershoot) {
    EXPECT_EQ(Ease::PI2, Ease::PI * 0.5);
    // B1 to B6 are elevenths: 4, 8, 6, 10, 9 and 10.5 over 11.
    EXPECT_EQ(Ease::B1, 0.36363636363636365);
    EXPECT_EQ(Ease::B2, 0.7272727272727273);
    EXPECT_EQ(Ease::B3, 0.5454545454545454);
    EXPECT_EQ(Ease::B4, 0.9090909090909091);
    EXPECT_EQ(Ease::B5, 0.8181818181818182);
    EXPECT_EQ(Ease::B6, 0.9545454545454546);

    double minIn = 1, maxOut = 0, minInOut = 1, maxInOut = 0;
    for (int i = 0; i <= 1000; ++i) {
        // Dividing the index, instead of adding 0.001 repeatedly, lands exactly on 0 and 1.
        double t = i / 1000.0;
        minIn = std::min(minIn, Ease::backIn(t));
        maxOut = std::max(maxOut, Ease::backOut(t));
        minInOut = std::min(minInOut, Ease::backInOut(t));
        maxInOut = std::max(maxInOut, Ease::backInOut(t));
    }
    EXPECT_NEAR(minIn, -0.1, 0.01);
    EXPECT_NEAR(maxOut, 1.1, 0.01);
    EXPECT_GT(minInOut, -0.06);
    EXPECT_LT(maxInOut, 1.06);
}

TEST(Ease, OutsideTheRangeIsUnclamped) {
    EXPECT_EQ(Ease::quadIn(2), 4);
    EXPECT_EQ(Ease::quadIn(-1), 1);
    EXPECT_TRUE(std::isnan(Ease::circIn(2))); // square root of a negative number
}

// One lookup serves functions and constants, so the result must be asked for its kind; an unknown
// name yields null.
TEST(Ease, ByName) {
    auto quadOut = Ease::byName("quadOut");
    ASSERT_TRUE(quadOut.isEase());
    EXPECT_EQ(quadOut.toEase()(0.5), 0.75);
    EXPECT_EQ(Ease::byName("B1").toDouble(), Ease::B1);
    EXPECT_TRUE(Ease::byName("nothing").isNull());
}
