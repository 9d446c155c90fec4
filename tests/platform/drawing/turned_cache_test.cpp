// Turned draws from kept samples against the plain loop that samples afresh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drawing/pixel_samples.hpp"
#include "platform/base/random.hpp"
#include "platform/drawing/turned_cache.hpp"

namespace ombrast::platform {
namespace {

using samples::pixel_runs;
using samples::random_pixels;

constexpr int frame_w = 96;
constexpr int frame_h = 80;

// Two copies of a frame of opaque pixels whose rows lie pitch pixels apart;
// past each row's end (a pitch wider than the width) translucent pixels
// that are not the frame's.
struct Frames {
    int pitch = frame_w;
    std::vector<Pixel> kept;   // drawn through the cache
    std::vector<Pixel> plain;  // drawn by the plain loop
    explicit Frames(Random& rng, int row_pitch = frame_w)
        : pitch(row_pitch), kept(random_pixels(rng, static_cast<std::size_t>(row_pitch) * frame_h)) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (static_cast<int>(i % static_cast<std::size_t>(pitch)) < frame_w) kept[i] |= opaque_black;
        }
        plain = kept;
    }
    void draw(TurnedCache& cache, const Texels& src, std::uint64_t version, Rect part, Rect dst, int degrees, int alpha,
              int first_row = 0, int last_row = frame_h) {
        cache.blend({kept.data(), frame_w, frame_h, first_row, last_row, pitch}, src, version, part, dst, degrees, alpha);
        blend_turned_plain({plain.data(), frame_w, frame_h, first_row, last_row, pitch}, src, part, dst, degrees, alpha);
    }
};

// The same turn drawn again elsewhere (a kept entry), cut by every edge of
// the frame and by a band's rows, scaled up and down, translucent: the
// pixels are those of a fresh walk every time.
TEST(TurnedCache, DrawsLikeAFreshWalkWherever) {
    Random rng(5);
    const std::vector<Pixel> texels = pixel_runs(rng, 37 * 23);
    const Texels src{texels.data(), 37, 23};
    const Rect parts[] = {{0, 0, 37, 23}, {4, 3, 9, 17}};
    const Rect sizes[] = {{0, 0, 37, 23}, {0, 0, 61, 50}, {0, 0, 14, 9}, {0, 0, 3, 1}};
    const Point places[] = {{20, 25}, {-9, 40}, {70, -6}, {60, 70}, {33, 30}, {90, 10}};
    TurnedCache cache;
    for (int degrees = -359; degrees < 360; degrees += 11) {
        for (const Rect& part : parts) {
            for (const Rect& size : sizes) {
                for (const int alpha : {255, 90}) {
                    Frames frames(rng);
                    for (const Point& at : places) {
                        const Rect dst{at.x, at.y, size.w, size.h};
                        frames.draw(cache, src, 1, part, dst, degrees, alpha);
                        frames.draw(cache, src, 1, part, dst, degrees, alpha, 31, 52);
                        ASSERT_EQ(frames.kept, frames.plain) << degrees << " degrees, at " << at.x << ", " << at.y
                                                             << ", size " << size.w << " x " << size.h << ", alpha " << alpha;
                    }
                }
            }
        }
    }
    EXPECT_GT(cache.hits(), cache.misses());
}

// A kept turn whose rows end at every distance from the frame's right edge,
// from well inside it to cut by it, with all of its rows' lengths (short
// ones at the top and the bottom of the turn), drawn at two heights.
struct EdgeCase {
    int seed;
    int w, h;  // the texels'
    int degrees[3];
    int alpha;
    int most_beyond;  // the rows end up to this many pixels either side of the edge
    int y, second_y;
    int pitch;        // of the frame's rows
};

void expect_kept_rows_like_a_fresh_walk(const EdgeCase& k) {
    Random rng(static_cast<std::uint64_t>(k.seed));
    const std::vector<Pixel> texels = random_pixels(rng, static_cast<std::size_t>(k.w) * k.h);
    const Texels src{texels.data(), k.w, k.h};
    const Rect part{0, 0, k.w, k.h};
    TurnedCache cache;
    for (const int degrees : k.degrees) {
        long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        turned_reach(part, degrees, x0, y0, x1, y1);
        const int reach = static_cast<int>(x1 - x0);
        for (const int alpha : {255, k.alpha}) {
            for (int beyond = -k.most_beyond; beyond <= k.most_beyond; ++beyond) {
                Frames frames(rng, k.pitch);
                const int x = frame_w - reach + beyond - static_cast<int>(x0);
                frames.draw(cache, src, 1, part, {x, k.y, k.w, k.h}, degrees, alpha);
                frames.draw(cache, src, 1, part, {x, k.second_y, k.w, k.h}, degrees, alpha);
                ASSERT_EQ(frames.kept, frames.plain) << degrees << " degrees, alpha " << alpha << ", " << beyond << " past the edge";
            }
        }
    }
    EXPECT_GT(cache.hits(), cache.misses());
}

// The pixels past each row's end stay as they were, and the ones up to it
// are the fresh walk's.
TEST(TurnedCache, KeptRowsEndLikeAFreshWalkAtEveryDistanceFromTheEdge) {
    expect_kept_rows_like_a_fresh_walk({21, 29, 19, {17, 135, 301}, 140, 9, 20, 50, frame_w});
}

// The same in a frame whose rows are followed by pixels that are not the
// frame's (a pitch wider than the width, translucent pixels there): the
// kept rows touch none past the frame's right edge.
TEST(TurnedCache, KeptRowsTouchNothingPastTheFramesRightEdge) {
    expect_kept_rows_like_a_fresh_walk({34, 23, 17, {29, 200, 333}, 170, 6, 4, 40, frame_w + 5});
}

// New pixels under the same address come with a new version: the draw shows
// them, not the samples kept of the old ones.
TEST(TurnedCache, TakesNewPixelsWithANewVersion) {
    Random rng(8);
    std::vector<Pixel> texels = pixel_runs(rng, 20 * 20);
    const Texels src{texels.data(), 20, 20};
    TurnedCache cache;
    Frames frames(rng);
    const Rect dst{30, 30, 20, 20};
    frames.draw(cache, src, 1, {0, 0, 20, 20}, dst, 30, 255);
    for (Pixel& p : texels) p = opaque_black | (p ^ 0x00ffffffu);
    frames.draw(cache, src, 2, {0, 0, 20, 20}, dst, 30, 255);
    EXPECT_EQ(frames.kept, frames.plain);
    EXPECT_EQ(cache.misses(), 2u);
}

// A ring too small for the turns in use: entries are overwritten, moved to
// the front and taken again, and every draw still shows the right pixels.
TEST(TurnedCache, StaysRightWhenTheRingOverflows) {
    Random rng(13);
    const std::vector<Pixel> texels = pixel_runs(rng, 16 * 16);
    const Texels src{texels.data(), 16, 16};
    TurnedCache small(3000);  // about ten of these turns
    TurnedCache large;        // misses only turns it has not seen
    Frames frames(rng);
    Frames again(rng);
    for (int frame = 0; frame < 30; ++frame) {
        for (int i = 0; i < 12; ++i) {
            const int degrees = 5 + (i * 29 + frame / 3) % 350;  // twelve new turns every third frame
            const Rect dst{(i * 37 + frame) % 70, (i * 23) % 60, 12 + i % 5, 16};
            frames.draw(small, src, 1, {0, 0, 16, 16}, dst, degrees, 255);
            again.draw(large, src, 1, {0, 0, 16, 16}, dst, degrees, 255);
        }
        ASSERT_EQ(frames.kept, frames.plain) << "frame " << frame;
    }
    EXPECT_GT(small.hits(), 0u);
    EXPECT_GT(small.misses(), large.misses());
}

}  // namespace
}  // namespace ombrast::platform
