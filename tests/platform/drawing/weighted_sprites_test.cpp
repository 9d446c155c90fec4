// Weighted sprites blend exactly the pixels their texels do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/draw_list.hpp"
#include "platform/drawing/pixel_samples.hpp"
#include "platform/base/random.hpp"

namespace ombrast::platform {
namespace {

using samples::disc_pixels;
using samples::frame_pixels;
using samples::pixel_runs;
using samples::random_pixels;

struct WeightedCase {
    std::string name;
    int w, h;
    std::vector<Pixel> texels;
};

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
    cases.push_back({"disc and a corner of its inner box", 10, 10, disc_pixels(rng)});
    cases.back().texels[11] = 0x80654321u;
    for (const WeightedCase& c : cases) {
        const Texels src{c.texels.data(), c.w, c.h};
        for (const int alpha : {3, 100, 255}) {
            std::vector<Pixel> a = frame_pixels(rng, 64 * 64);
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

// A part cut from a wider sprite (a digit from its strip): every width of the
// row's paths, at the strip's edges, cut by the frame's edges, and parts not
// wholly within the sprite, which draw nothing, as blend_scaled draws nothing.
TEST(WeightedSprites, PartsBlendLikeTheSamePartsOfTheirTexels) {
    Random rng(21);
    constexpr int w = 40, h = 12;
    const std::vector<Pixel> texels = random_pixels(rng, static_cast<std::size_t>(w * h));
    const Texels src{texels.data(), w, h};
    const Rect parts[] = {{0, 0, w, h},   {25, 0, 9, h},  {31, 2, 9, 10}, {0, 0, 1, 1},  {13, 5, 17, 3},
                          {3, 1, 2, 11},  {-1, 0, 5, 5},  {36, 0, 5, 5},  {0, 10, 5, 3}, {4, 4, 0, 3}};
    for (const int alpha : {100, 255}) {
        std::vector<std::uint16_t> weights;
        make_weights(src, static_cast<unsigned>(alpha), weights);
        for (const Rect& part : parts) {
            std::vector<Pixel> a = frame_pixels(rng, 64 * 64);
            std::vector<Pixel> b = a;
            const Target ta{a.data(), 64, 64, 0, 64};
            const Target tb{b.data(), 64, 64, 0, 64};
            for (const Point at : {Point{5, 5}, Point{50, 41}, Point{-4, 60}, Point{58, -2}}) {
                blend_weighted_part(ta, weights.data(), w, h, part, at.x, at.y);
                blend_scaled(tb, src, part, {at.x, at.y, part.w, part.h}, alpha);
            }
            EXPECT_EQ(a, b) << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h << ", alpha " << alpha;
        }
    }
}

// Large sprites blend only the columns of each row between its first and
// last texel that show at the draw's alpha: glows with transparent margins of
// every width, rows transparent throughout, a hollow ring (transparent inside
// its row, which is blended), and faint texels that vanish at a low alpha.
// Whole, as parts starting in a margin or in the shown columns, cut by the
// frame's edges, one at a time, at several corners, and as runs of commands.
TEST(WeightedSprites, SpritesWithTransparentMarginsBlendLikeTheirTexels) {
    Random rng(33);
    constexpr int w = 40, h = 30;
    auto shaped = [&](auto shown) {
        std::vector<Pixel> texels = random_pixels(rng, static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Pixel& p = texels[static_cast<std::size_t>(y * w + x)];
                if (!shown(x, y)) p &= 0x00ffffffu;
            }
        }
        return texels;
    };
    std::vector<WeightedCase> cases;
    cases.push_back({"glow", w, h, shaped([](int x, int y) { return (x - 20) * (x - 20) + (y - 15) * (y - 15) < 15 * 15; })});
    cases.push_back({"ring", w, h, shaped([](int x, int y) {
                         const int r = (x - 20) * (x - 20) + (y - 15) * (y - 15);
                         return r < 14 * 14 && r > 8 * 8;
                     })});
    cases.push_back({"left margin", w, h, shaped([](int x, int) { return x >= 17; })});
    cases.push_back({"right margin", w, h, shaped([](int x, int y) { return x < 3 + y; })});
    cases.push_back({"rows apart", w, h, shaped([](int, int y) { return y % 3 == 1; })});
    cases.push_back({"faint ends", w, h, shaped([](int x, int) { return x > 4 && x < 35; })});
    for (int y = 0; y < h; ++y) {  // alpha 1: gone at a draw alpha below 128
        cases.back().texels[static_cast<std::size_t>(y * w + 3)] = 0x01ffffffu;
        cases.back().texels[static_cast<std::size_t>(y * w + 36)] = 0x01ffffffu;
    }
    const Rect parts[] = {{0, 0, w, h}, {2, 3, 20, 20}, {19, 0, 21, 30}, {25, 10, 3, 4}, {0, 14, 40, 1}};
    const Point corners[] = {{5, 5}, {30, 41}, {-13, 50}, {45, -7}, {60, 12}};
    for (const WeightedCase& c : cases) {
        const Texels src{c.texels.data(), c.w, c.h};
        for (const int alpha : {60, 200, 255}) {
            std::vector<std::uint16_t> weights;
            make_weights(src, static_cast<unsigned>(alpha), weights);
            for (const Rect& part : parts) {
                std::vector<Pixel> a = frame_pixels(rng, 80 * 80);
                std::vector<Pixel> b = a;
                std::vector<Pixel> run = a;
                const Target ta{a.data(), 80, 80, 0, 80};
                const Target tb{b.data(), 80, 80, 0, 80};
                std::vector<DrawCommand> commands;
                for (const Point at : corners) {
                    blend_weighted_part(ta, weights.data(), w, h, part, at.x, at.y);
                    blend_scaled(tb, src, part, {at.x, at.y, part.w, part.h}, alpha);
                    DrawCommand d;
                    d.kind = DrawCommand::Kind::blend;
                    d.src = src;
                    d.weights = weights.data();
                    d.part = part;
                    d.dst = {at.x, at.y, part.w, part.h};
                    d.alpha = alpha;
                    commands.push_back(d);
                }
                EXPECT_EQ(a, b) << c.name << ", part " << part.x << "," << part.y << ", alpha " << alpha;
                const Target tr{run.data(), 80, 80, 0, 80};
                EXPECT_EQ(blend_weighted_commands(tr, commands.data(), commands.size()), commands.size());
                EXPECT_EQ(run, b) << c.name << " as commands, part " << part.x << "," << part.y << ", alpha " << alpha;
            }
            std::vector<Pixel> a(80 * 80, 0xff336699u);
            std::vector<Pixel> b = a;
            const Target ta{a.data(), 80, 80, 0, 80};
            const Target tb{b.data(), 80, 80, 0, 80};
            blend_weighted_at(ta, weights.data(), w, h, corners, std::size(corners));
            for (const Point at : corners) blend_scaled(tb, src, {0, 0, w, h}, {at.x, at.y, w, h}, alpha);
            EXPECT_EQ(a, b) << c.name << " at every corner, alpha " << alpha;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
