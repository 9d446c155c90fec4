/*
 * Checks the seeded generator: equal seeds give equal sequences, fixed seeds give recorded
 * numbers, and results spread evenly from zero to the bound inclusive.
 */
#include "platform/base/random.hpp"

#include <gtest/gtest.h>

#include <array>

namespace ombrast::platform {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.random_int(1000);
        EXPECT_EQ(x, b.random_int(1000));
        differs |= x != c.random_int(1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, KnownSequenceNeverChanges) {
    // Recorded replays depend on these exact values: integer-only arithmetic
    // gives them on every platform and compiler.
    Random r(7);
    for (int expected : {3, 15, 346, 221, 245, 49}) EXPECT_EQ(r.random_int(360), expected);
    // Seed 0 must give a varied sequence too, not stick at one number.
    Random zero(0);
    for (int expected : {645528, 128018, 84539, 813563}) EXPECT_EQ(zero.random_int(1000000), expected);
}

TEST(Random, RangeIsInclusiveAndCovered) {
    Random r(1);
    std::array<int, 9> seen{};
    for (int i = 0; i < 9000; ++i) {
        const int v = r.random_int(8);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 8);
        ++seen[static_cast<std::size_t>(v)];
    }
    // Nine values share 9000 draws, about 1000 each; the fixed seed makes the counts the same on
    // each run.
    for (int count : seen) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
    EXPECT_EQ(r.random_int(0), 0);
    EXPECT_EQ(r.random_int(-5), 0);
}

}  // namespace
}  // namespace ombrast::platform
