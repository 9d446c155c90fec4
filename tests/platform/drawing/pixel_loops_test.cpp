// The vector row blend of this build (AVX2 or SSE2 natively, wasm SIMD in the
// browser's build) against the plain loop, over every texel alpha under every
// draw alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/base/random.hpp"
#include "platform/drawing/compositor.hpp"
#include "platform/drawing/pixel_samples.hpp"

namespace ombrast::platform {
namespace {

// A row that leads with a group of eight transparent and one of eight opaque
// texels (left alone and copied whole), then every alpha 0..255 once in a
// shuffled order, then seven more, so that every tail of the loops (four,
// two, one) is taken as well.
std::vector<Pixel> every_alpha_row(Random& rng) {
    std::vector<Pixel> row = samples::random_pixels(rng, 8 + 8 + 256 + 7);
    std::vector<Pixel> alphas(256 + 7);
    std::iota(alphas.begin(), alphas.begin() + 256, 0u);
    for (std::size_t i = 256; i < alphas.size(); ++i) alphas[i] = static_cast<Pixel>(rng.random_int(255));
    for (std::size_t i = alphas.size() - 1; i > 0; --i) {
        std::swap(alphas[i], alphas[static_cast<std::size_t>(rng.random_int(static_cast<int>(i)))]);
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Pixel a = i < 8 ? 0 : i < 16 ? 255 : alphas[i - 16];
        row[i] = (row[i] & 0x00ffffffu) | (a << 24);
    }
    return row;
}

TEST(PixelLoops, EveryTexelAlphaUnderEveryDrawAlphaBlendsLikeThePlainLoop) {
    Random rng(26);
    for (unsigned alpha = 0; alpha <= 255; ++alpha) {
        const std::vector<Pixel> src = every_alpha_row(rng);
        const int n = static_cast<int>(src.size());
        std::vector<Pixel> vector_row = samples::frame_pixels(rng, src.size());
        std::vector<Pixel> plain_row = vector_row;
        blend_row(vector_row.data(), src.data(), n, alpha);
        blend_row_plain(plain_row.data(), src.data(), n, alpha);
        ASSERT_EQ(vector_row, plain_row) << "draw alpha " << alpha;
    }
}

// Rows of every length up to two groups of eight and a tail, at every
// offset within a group, leave the pixels beyond their ends as they were.
TEST(PixelLoops, RowsOfEveryLengthStayWithinTheirEnds) {
    Random rng(62);
    const std::vector<Pixel> src = samples::pixel_runs(rng, 40);
    for (const unsigned alpha : {77u, 255u}) {
        for (int first = 0; first < 8; ++first) {
            for (int n = 1; n <= 23; ++n) {
                std::vector<Pixel> vector_row = samples::frame_pixels(rng, 40);
                std::vector<Pixel> plain_row = vector_row;
                blend_row(vector_row.data() + first, src.data() + first, n, alpha);
                blend_row_plain(plain_row.data() + first, src.data() + first, n, alpha);
                ASSERT_EQ(vector_row, plain_row) << "alpha " << alpha << ", from " << first << ", " << n << " pixels";
            }
        }
    }
}

// Boxes filled in a target whose rows are longer than its width, of every
// width up to two cells of the frame's damage and a tail, from every column
// of a group of four, cut by the band's rows and by the right edge: exactly
// the box's pixels take the colour, none past a row's end or in the rows'
// padding. (Here for the browser's build, whose drawing tests this file is
// one of; compositor_test has a fill test natively.)
TEST(PixelLoops, FillsOfEveryWidthChangeExactlyTheirBox) {
    Random rng(1616);
    constexpr int width = 48, pitch = width + 5, height = 6;
    const Pixel colour = 0xff102030u;
    for (int first = 0; first < 4; ++first) {
        for (int w = 1; w <= 37; ++w) {
            for (const int x0 : {first, width - w + first}) {  // the second cut by the right edge
                std::vector<Pixel> frame = samples::random_pixels(rng, pitch * height);
                std::vector<Pixel> want = frame;
                fill_rect({frame.data(), width, height, 1, 5, pitch}, {x0, 0, w, height}, colour);
                for (int y = 1; y < 5; ++y) {
                    for (int x = x0; x < std::min(x0 + w, width); ++x) want[static_cast<std::size_t>(y * pitch + x)] = colour;
                }
                ASSERT_EQ(frame, want) << w << " pixels from " << x0;
            }
        }
    }
}

// Rows of a keyed sprite at full alpha that lead with a run of sixteen
// texels all transparent (passed over whole) or all opaque (copied whole)
// but one, which is otherwise (shows faintly, half or wholly, or lets the
// frame show through wholly, half or faintly) at each place of the run in
// turn; then texels transparent or opaque at random, in any mix within a
// group. The one texel must not be passed over or copied with the run.
TEST(PixelLoops, KeyedRowsBlendLikeThePlainLoopWhereverTheOddTexelOfTheirRunIs) {
    struct Run {
        Pixel alpha;                  // of all of the run's texels but one
        std::vector<Pixel> odd_ones;  // the alphas the one takes in turn
    };
    const Run runs[] = {{0u, {1u, 128u, 255u}}, {255u, {0u, 128u, 254u}}};
    Random rng(2612);
    for (const Run& run : runs) {
        for (int odd_at = -1; odd_at < 16; ++odd_at) {
            for (const Pixel odd_alpha : run.odd_ones) {
                std::vector<Pixel> src = samples::random_pixels(rng, 16 * 3 + 5);
                for (std::size_t i = 0; i < src.size(); ++i) {
                    const Pixel a = i >= 16                          ? (rng.random_int(1) == 1 ? 255u : 0u)
                                    : static_cast<int>(i) == odd_at ? odd_alpha
                                                                     : run.alpha;
                    src[i] = (src[i] & 0x00ffffffu) | (a << 24);
                }
                std::vector<Pixel> vector_row = samples::frame_pixels(rng, src.size());
                std::vector<Pixel> plain_row = vector_row;
                const int n = static_cast<int>(src.size());
                blend_row(vector_row.data(), src.data(), n, 255);
                blend_row_plain(plain_row.data(), src.data(), n, 255);
                ASSERT_EQ(vector_row, plain_row)
                    << "run alpha " << run.alpha << ", alpha " << odd_alpha << " at " << odd_at;
            }
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
