// Replaying a list composes what its commands compose one by one.

#include "platform/drawing/draw_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/random.hpp"
#include "platform/drawing/pixel_samples.hpp"

namespace ombrast::platform {
namespace {

using samples::disc_pixels;
using samples::random_pixels;

// Runs of blends from weights (whole discs, whole and partial wider sprites,
// some cut by the frame's edges or wholly outside, a part not within its
// sprite) broken by other commands: replay gives the pixels of each command
// blended from its texels in order.
TEST(DrawList, ReplaysRunsOfWeightedBlendsLikeTheirTexels) {
    Random rng(31);
    const std::vector<Pixel> disc = disc_pixels(rng);
    const std::vector<Pixel> strip = random_pixels(rng, 23 * 6);
    const Texels disc_src{disc.data(), 10, 10};
    const Texels strip_src{strip.data(), 23, 6};
    std::vector<std::vector<std::uint16_t>> weights;
    DrawList list;
    std::vector<DrawCommand> plain;  // the same draws from their texels
    auto blend = [&](const Texels& src, Rect part, int x, int y, int alpha) {
        weights.emplace_back();
        make_weights(src, static_cast<unsigned>(alpha), weights.back());
        DrawCommand c;
        c.kind = DrawCommand::Kind::blend;
        c.src = src;
        c.part = part;
        c.dst = {x, y, part.w, part.h};
        c.alpha = alpha;
        plain.push_back(c);
        c.weights = weights.back().data();
        list.append(c, nullptr, nullptr);
    };
    auto fill = [&](Rect box, Pixel colour) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::fill;
        c.dst = box;
        c.colour = colour;
        plain.push_back(c);
        list.append(c, nullptr, nullptr);
    };
    weights.reserve(200);
    fill({0, 0, 80, 60}, opaque_black | 0x203040);
    for (int i = 0; i < 60; ++i) {
        const int x = rng.random_int(100) - 15;
        const int y = rng.random_int(80) - 15;
        const int alpha = 1 + rng.random_int(254);
        switch (i % 5) {
            case 0:
            case 1: blend(disc_src, {0, 0, 10, 10}, x, y, alpha); break;
            case 2: blend(strip_src, {0, 0, 23, 6}, x, y, 255); break;
            case 3: blend(strip_src, {3 + i % 7, 1, 9, 4}, x, y, alpha); break;
            default: blend(strip_src, {20, 0, 5, 5}, x, y, alpha); break;  // not within: nothing
        }
        if (i % 13 == 12) fill({x, y, 7, 5}, opaque_black | 0x00ff00);
    }
    std::vector<Pixel> replayed(80 * 60), one_by_one(80 * 60);
    TurnedCache turned;
    for (const int first_row : {0, 23}) {
        const Target a{replayed.data(), 80, 60, first_row, 60};
        const Target b{one_by_one.data(), 80, 60, first_row, 60};
        replay(a, list, turned);
        for (const DrawCommand& c : plain) run_command(b, c, nullptr, nullptr, turned);
        EXPECT_EQ(replayed, one_by_one) << "from row " << first_row;
    }
}

}  // namespace
}  // namespace ombrast::platform
