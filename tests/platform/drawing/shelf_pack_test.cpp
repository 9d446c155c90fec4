/*
 * Packs sixty items of mixed sizes and one too wide into an atlas, then checks every placed pair
 * for overlap.
 */
#include "platform/drawing/shelf_pack.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ombrast::platform {
namespace {

TEST(ShelfPack, ItemsNeverOverlapAndKeepTheirPadding) {
    std::vector<PackItem> items;
    // 37 shares no factor with 90, nor 53 with 70, so no two of these widths or heights repeat.
    for (int n = 0; n < 60; ++n) items.push_back({n, 1 + (n * 37) % 90, 1 + (n * 53) % 70});
    items.push_back({60, 300, 10});  // wider than the atlas: left out
    const int height = shelf_pack(items, 256, 4096, 1);
    EXPECT_GT(height, 0);
    for (const PackItem& a : items) {
        if (a.id == 60) {
            EXPECT_EQ(a.x, -1);
            continue;
        }
        ASSERT_GE(a.x, 1) << a.id;
        ASSERT_GE(a.y, 1) << a.id;
        EXPECT_LE(a.x + a.w + 1, 256) << a.id;
        EXPECT_LE(a.y + a.h + 1, height) << a.id;
        for (const PackItem& b : items) {
            if (b.id == a.id || b.x < 0) continue;
            // Each item brings its own pixel of padding, hence 2: ten wide at x 1, its neighbour
            // starts at 13 or later.
            const bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y ||
                               b.y + b.h + 2 <= a.y;
            EXPECT_TRUE(apart) << a.id << " and " << b.id;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
