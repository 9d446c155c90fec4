// Weighted sprites blend exactly the pixels their texels do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/compositor.hpp"
#include "platform/pixel_samples.hpp"
#include "platform/random.hpp"

namespace ombrast::platform {
namespace {

using samples::pixel_runs;
using samples::random_pixels;

struct WeightedCase {
    std::string name;
    int w, h;
    std::vector<Pixel> texels;
};

// A spark's shape: a disc in a 10 x 10 box, transparent outside.
std::vector<Pixel> disc_pixels(Random& rng) {
    std::vector<Pixel> out = random_pixels(rng, 100);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int dx = 2 * x - 9;
            const int dy = 2 * y - 9;
            if (dx * dx + dy * dy > 90) out[static_cast<std::size_t>(y * 10 + x)] &= 0x00ffffffu;
        }
    }
    return out;
}

// Widths that take every path of the row (eight at a time, four, two, one),
// a spark's disc and a disc with one texel showing outside it.
TEST(WeightedSprites, BlendLikeTheirTexels) {
    Random rng(9);
    std::vector<WeightedCase> cases;
    for (const int w : {1, 2, 3, 7, 8, 10, 13, 17}) {
        cases.push_back({"width " + std::to_string(w), w, 7, random_pixels(rng, static_cast<std::size_t>(w * 7))});
    }
    cases.push_back({"disc", 10, 10, disc_pixels(rng)});
    cases.push_back({"disc and a corner", 10, 10, disc_pixels(rng)});
    cases.back().texels[9] = 0xff123456u;
    for (const WeightedCase& c : cases) {
        const Texels src{c.texels.data(), c.w, c.h};
        for (const int alpha : {3, 100, 255}) {
            std::vector<Pixel> a = random_pixels(rng, 64 * 64);
            for (Pixel& p : a) p |= opaque_black;
            std::vector<Pixel> b = a;
            const Target ta{a.data(), 64, 64, 0, 64};
            const Target tb{b.data(), 64, 64, 0, 64};
            std::vector<std::uint16_t> weights;
            make_weights(src, static_cast<unsigned>(alpha), weights);
            for (const Point at : {Point{5, 5}, Point{30, 41}, Point{-3, 60}, Point{58, -2}}) {
                blend_weighted(ta, weights.data(), c.w, c.h, at.x, at.y);
                blend_scaled(tb, src, {0, 0, c.w, c.h}, {at.x, at.y, c.w, c.h}, alpha);
            }
            EXPECT_EQ(a, b) << c.name << ", alpha " << alpha;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
