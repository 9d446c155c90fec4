// Our own sine, cosine and arc cosine: correctly rounded where the C library
// may not be, the same bits on every build.
#include "platform/base/portable_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "state/angles.hpp"

namespace ombrast::platform::math {
namespace {

// Exact values rounded to nearest (sums of the Taylor series in rational
// arithmetic); the first four are arguments where glibc's own rounding is off by an ulp.
TEST(PortableMath, SineAndCosineAreCorrectlyRounded) {
    struct Case {
        double x, sin, cos;
    };
    const Case cases[] = {
        {0.16110731556870733, 0.1604112808577602, 0.9870502626379128},
        {5.183627878423159, -0.8910065241883679, 0.45399049973954664},
        {6.126105674500097, -0.1564344650402311, 0.9876883405951377},
        {3.6376335988934443, -0.47594739303707306, -0.8794737512064893},
        {1.0, 0.8414709848078965, 0.5403023058681398},
        {0.5235987755982988, 0.49999999999999994, 0.8660254037844387},
        {1.5707963267948966, 1.0, 6.123233995736766e-17},
        {3.141592653589793, 1.2246467991473532e-16, -1.0},
        {2.0943951023931953, 0.8660254037844387, -0.4999999999999998},
        {0.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sin(c.x), c.sin) << c.x;
        EXPECT_EQ(cos(c.x), c.cos) << c.x;
        EXPECT_EQ(sin(-c.x), -c.sin) << -c.x;
        EXPECT_EQ(cos(-c.x), c.cos) << -c.x;
    }
    EXPECT_TRUE(std::isnan(sin(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(cos(std::numeric_limits<double>::quiet_NaN())));
}

float next_up(float x) { return std::nextafter(x, 2.0f); }

TEST(PortableMath, ArcCosineIsRoundedFromFarBelowAFloatsUlp) {
    EXPECT_EQ(acos(1.0f), 0.0f);
    EXPECT_EQ(acos(-1.0f), 3.14159274f);  // pi rounded to float
    EXPECT_EQ(acos(0.0f), 1.57079637f);
    EXPECT_EQ(acos(0.5f), 1.04719758f);   // pi/3
    EXPECT_TRUE(std::isnan(acos(next_up(1.0f))));
    EXPECT_TRUE(std::isnan(acos(std::numeric_limits<float>::quiet_NaN())));
    // Against the double function rounded to float, over the whole range:
    // equal but where the exact value sits within a double's error of a
    // float's rounding boundary, which no argument here does.
    int unequal = 0;
    float previous = acos(-1.0f);
    for (float x = -1.0f; x <= 1.0f; x += 1.0f / 4096) {
        const float mine = acos(x);
        if (mine != static_cast<float>(std::acos(static_cast<double>(x)))) ++unequal;
        EXPECT_LE(mine, previous) << x;  // never rises
        previous = mine;
    }
    EXPECT_EQ(unequal, 0);
}

// The whole-degree tables keep the values play always had; each lies within
// an ulp of the correctly rounded one (a mistyped digit would not).
TEST(PortableMath, DegreeTablesLieWithinAnUlpOfTheExactValues) {
    const AngleTables& t = angle_tables();
    for (int i = 0; i <= 360; ++i) {
        const double r = i / 57.29577951308232;
        const double s = sin(r);
        const double c = cos(r);
        EXPECT_LE(std::fabs(t.sin_table[i] - s), std::fabs(std::nextafter(s, 2.0) - s)) << i;
        EXPECT_LE(std::fabs(t.cos_table[i] - c), std::fabs(std::nextafter(c, 2.0) - c)) << i;
    }
}

}  // namespace
}  // namespace ombrast::platform::math
