/*
 * Checks the angle and rounding helpers by value: table lookups of sine and cosine by whole
 * degrees, the direction from one point to another, and the two ways a double becomes an int. Most
 * tests walk a small table of cases and print the failing input. The rounding tests also compare
 * nearest with the standard library over a large repeatable set of values, then use the one-value
 * form as the reference for the two-value form.
 */
#include "state/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ombrast {
namespace {

TEST(SinCos, WrapRulesReadTheExpectedEntry) {
    struct Case {
        int angle;
        int entry;
    };
    // 360 stays 360, multiples above it land on 360 too, negatives wrap up.
    const Case cases[] = {{0, 0}, {360, 360}, {-1, 359}, {361, 1}, {720, 360}, {-90, 270},
                          {-360, 0}, {-361, 359}, {1081, 1}, {-100000, 80}};
    // Lookups are compared with the table entry itself, so exact equality is right here. For
    // -100000 the C++ remainder by 360 is -280, since it takes the sign of the dividend, and
    // adding 360 gives entry 80.
    const auto& t = angle_tables();
    for (const Case& c : cases) {
        EXPECT_EQ(sin_deg(c.angle), t.sin_table[c.entry]) << c.angle;
        EXPECT_EQ(cos_deg(c.angle), t.cos_table[c.entry]) << c.angle;
    }
}

TEST(SinCos, TablesHoldDoublePrecisionValues) {
    EXPECT_EQ(sin_deg(90), 1.0);
    EXPECT_EQ(cos_deg(0), 1.0);
    // Equality to the last bit holds only while the table is computed in double with this same
    // divisor.
    EXPECT_EQ(sin_deg(30), std::sin(30 / 57.29577951308232));
    // Entry 360 is computed, not copied from entry 0: sin(2*pi) is a tiny negative number.
    EXPECT_NE(sin_deg(360), 0.0);
    EXPECT_NEAR(sin_deg(360), 0.0, 1e-15);
}

TEST(SinCos, ExtremeAnglesDoNotOverflow) {
    // The remainder has to come before any change of sign, because the lowest int has no positive
    // counterpart. Here it is -128, which wraps up to 232; the highest int leaves 127.
    EXPECT_EQ(sin_deg(std::numeric_limits<int>::min()), sin_deg(std::numeric_limits<int>::min() % 360 + 360));
    EXPECT_EQ(cos_deg(std::numeric_limits<int>::max()), cos_deg(std::numeric_limits<int>::max() % 360));
}

TEST(DirectionDeg, CompassPoints) {
    struct Case {
        float x2, y2;
        float expected;
    };
    // From (100, 100): above 360, right 450, below 180, left 270.
    const Case cases[] = {{100, 0, 360.0f}, {200, 100, 450.0f}, {100, 200, 180.0f}, {0, 100, 270.0f}};
    // The y axis points down, so (100, 0) lies above the start. Results are not reduced to one
    // turn: 450 means compass 90, and straight up is 360.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(direction_deg(100, 100, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
    }
}

TEST(DirectionDeg, StraightAboveIsNeverZero) {
    // x2 == x1 never takes the "right of" branch.
    EXPECT_EQ(direction_deg(5, 50, 5, 10), 360.0f);
}

TEST(DirectionDeg, DiagonalsAndRangeStayBetween180And540) {
    EXPECT_NEAR(direction_deg(0, 0, 10, -10), 405.0f, 1e-3);  // up-right: 45
    EXPECT_NEAR(direction_deg(0, 0, -10, 10), 225.0f, 1e-3);  // down-left: 225
    for (int a = 0; a < 360; a += 7) {
        // Sine for x and negated cosine for y walk clockwise from straight up. The divisor is only
        // roughly a radian in degrees, which is enough for a range check.
        const float d = direction_deg(0, 0, static_cast<float>(std::sin(a / 57.3)), static_cast<float>(-std::cos(a / 57.3)));
        EXPECT_GE(d, 180.0f);
        EXPECT_LE(d, 540.0f);
    }
}

TEST(DirectionDeg, EqualPointsGiveADefinedValue) {
    const float d = direction_deg(3, 4, 3, 4);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_EQ(d, 180.0f);
    // nearest turns NaN into 0, so a NaN direction would show up here as 0 instead of 180.
    EXPECT_EQ(nearest(direction_deg(0, 0, 0, 0)), 180);
}

TEST(Nearest, TiesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int expected;
    };
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                          {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7.0, 7}};
    for (const Case& c : cases) EXPECT_EQ(nearest(c.value), c.expected) << c.value;
}

// nearest rounds without a library call inside the int range; it must agree
// with the processor's round-to-even everywhere, at that range's edges too.
TEST(Nearest, AgreesWithNearbyintOnEveryKindOfValue) {
    // The list aims at the edges. 2147483646.5 ties to the even 2147483646, while 2147483647.5
    // rounds to 2147483648 and must be clamped. From 2 to the 52nd upwards a double has no
    // fraction left.
    std::vector<double> values{0.5, -0.5, 1e9 + 0.5, -1e9 - 0.5, 2147483646.5, 2147483647.5, -2147483648.5,
                               2251799813685248.0, 2251799813685247.5, -2251799813685247.5, 4503599627370497.0,
                               1e-300, -0.0};
    // A fixed, nonzero start makes every run test the same values; a zero state would stay zero
    // under these shifts and xors.
    std::uint64_t bits = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // The scale runs from 2^-8 to 2^31. The factor below lies between -0.5 and 0.5, so random
        // values reach at most 2^30 in size and stay inside the int range.
        const double scale = std::ldexp(1.0, static_cast<int>(bits % 40) - 8);
        values.push_back((static_cast<double>(bits >> 11) / 9007199254740992.0 - 0.5) * scale);
        values.push_back(std::floor(values.back()) + 0.5);  // an exact half
    }
    for (const double v : values) {
        const double r = std::nearbyint(v);
        // Clamping comes before the cast, because casting an out-of-range double to int is
        // undefined.
        const int want = r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(r);
        ASSERT_EQ(nearest(v), want) << v;
    }
    // A point rounds both coordinates together while both fit: each as alone,
    // whichever of them is out of range.
    values.push_back(std::numeric_limits<double>::quiet_NaN());
    // The special values join after the loop above, whose expected value would otherwise cast a
    // NaN to int.
    values.push_back(-std::numeric_limits<double>::infinity());
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Both orders are tried, so an out-of-range value appears once as x and once as y beside
        // the same partner.
        for (const auto& [x, y] : {std::pair{values[i - 1], values[i]}, std::pair{values[i], values[i - 1]}}) {
            const Rounded r = nearest(x, y);
            ASSERT_EQ(r.x, nearest(x)) << x << ", " << y;
            ASSERT_EQ(r.y, nearest(y)) << x << ", " << y;
        }
    }
}

TEST(RoundHalfAway, HalvesGoAwayFromZero) {
    // The same input gives 2 with nearest, so the two functions cannot replace each other.
    EXPECT_EQ(round_half_away(2.5), 3);
    EXPECT_EQ(round_half_away(-2.5), -3);
    EXPECT_EQ(round_half_away(18.85), 19);
}

TEST(Nearest, NaNAndHugeValuesAreGuarded) {
    EXPECT_EQ(nearest(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(nearest(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(nearest(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(round_half_away(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace ombrast
