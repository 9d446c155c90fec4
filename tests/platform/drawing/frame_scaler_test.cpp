/*
 * Checks the scaling of the frame to an output picture of another size, whole or one part at a
 * time. A FrameScaler is first given the output size with resize and then writes through a pointer
 * and a pitch. The tests compare its pixels with the source pixels picked by scale_taps, which
 * gives each output column or row a source index and the weight of the next source pixel. Output
 * buffers are wider than the picture and start with a marker value, so a write outside the picture
 * shows.
 */
#include "platform/drawing/frame_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/drawing/frame.hpp"

namespace ombrast::platform {
namespace {

// A frame where every pixel differs from its neighbours in every channel.
std::vector<Pixel> busy_frame() {
    // Rows lie frame_pitch apart, and anything past screen_width in a row stays 0. Picture pixels
    // have alpha 0xff, so a read that strays beyond the row's end changes the result.
    std::vector<Pixel> frame(static_cast<std::size_t>(frame_pitch) * screen_height, 0);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const auto h = static_cast<Pixel>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u));
            frame[static_cast<std::size_t>(y) * frame_pitch + static_cast<std::size_t>(x)] = 0xff000000u | (h & 0xffffff);
        }
    }
    return frame;
}

// Returns a reference into the vector, so the frame must outlive it. The coordinates aren't
// checked; callers clamp them to the screen.
const Pixel& at(const std::vector<Pixel>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y) * frame_pitch + static_cast<std::size_t>(x)];
}

// Its alpha is 0x12 while each pixel of the source picture has 0xff, so no correctly scaled pixel
// can equal it.
constexpr Pixel untouched = 0x12345678;
constexpr int margin = 3;  // pixels of the output buffer right of the picture, which must stay untouched

// Scales with a new FrameScaler each time, so nothing carries over from another size. The pitch
// passed is w + margin, and the three pixels after each row are checked before the picture is
// returned.
std::vector<Pixel> scaled(const std::vector<Pixel>& frame, int w, int h) {
    FrameScaler scaler;
    scaler.resize(w, h);
    std::vector<Pixel> out(static_cast<std::size_t>(w + margin) * static_cast<std::size_t>(h), untouched);
    scaler.scale(frame.data(), frame_pitch, out.data(), w + margin);
    for (int y = 0; y < h; ++y) {
        for (int x = w; x < w + margin; ++x) {
            EXPECT_EQ(out[static_cast<std::size_t>(y) * (w + margin) + static_cast<std::size_t>(x)], untouched);
        }
    }
    return out;
}

TEST(FrameScaler, WholeMultiplesRepeatEachPixelExactly) {
    const std::vector<Pixel> frame = busy_frame();
    for (const int k : {1, 2, 3}) {
        const int w = screen_width * k;
        const int h = screen_height * k;
        const std::vector<Pixel> out = scaled(frame, w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Mismatches are counted and checked once, since a failure for each of the 3072 by
                // 2304 pixels at scale 3 would flood the log. At that scale output columns 3, 4
                // and 5 all have to show source column 1.
                wrong += out[static_cast<std::size_t>(y) * (w + margin) + static_cast<std::size_t>(x)] != at(frame, x / k, y / k);
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << k;
    }
}

TEST(FrameScaler, TapsOfWholeMultiplesAreTheNearestPixelAlone) {
    for (const int k : {1, 2, 5}) {
        const std::vector<ScaleTap> taps = scale_taps(768, 768 * k);
        ASSERT_EQ(taps.size(), 768u * k);
        for (std::size_t i = 0; i < taps.size(); ++i) {
            // At five times the size, output pixels 5 to 9 all have index 1; weight 0 means that
            // the pixel at index 2 adds nothing.
            ASSERT_EQ(taps[i].index, static_cast<int>(i) / k);
            ASSERT_EQ(taps[i].weight, 0);
        }
    }
}

// Fractional sizes: every channel of an output pixel lies between those of
// the source pixels it covers, a pixel inside one source pixel is that pixel,
// and only the pixels across an edge are mixed (the picture stays sharp).
TEST(FrameScaler, FractionalSizesMixOnlyAcrossEdgesAndStayWithinTheirSources) {
    const std::vector<Pixel> frame = busy_frame();
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1440, 1080}, Size{2100, 1575}, Size{800, 600}, Size{1030, 773}}) {
        const std::vector<ScaleTap> columns = scale_taps(screen_width, size.w);
        const std::vector<ScaleTap> rows = scale_taps(screen_height, size.h);
        const std::vector<Pixel> out = scaled(frame, size.w, size.h);
        long long mixed = 0;
        int outside = 0;
        int wrong_inside = 0;
        for (int y = 0; y < size.h; ++y) {
            const ScaleTap ty = rows[static_cast<std::size_t>(y)];
            // The last row has no row below it: index 767 would give 768, outside the frame, so
            // the second row is held at 767. Columns are treated alike.
            const int y1 = std::min(ty.index + 1, screen_height - 1);
            for (int x = 0; x < size.w; ++x) {
                const ScaleTap tx = columns[static_cast<std::size_t>(x)];
                const int x1 = std::min(tx.index + 1, screen_width - 1);
                const Pixel p = out[static_cast<std::size_t>(y) * (size.w + margin) + static_cast<std::size_t>(x)];
                // With both weights 0 the output pixel lies inside one source pixel and must equal
                // it exactly. If just one is 0 the pixel still counts as mixed and is held to the
                // range of all four corners.
                if (tx.weight == 0 && ty.weight == 0) {
                    wrong_inside += p != at(frame, tx.index, ty.index);
                    continue;
                }
                ++mixed;
                const Pixel corners[] = {at(frame, tx.index, ty.index), at(frame, x1, ty.index), at(frame, tx.index, y1),
                                         at(frame, x1, y1)};
                // The fourth pass is alpha, where all corners are 0xff, so low and high are both
                // 255 and the result must be fully opaque.
                for (int shift = 0; shift < 32; shift += 8) {
                    unsigned lo = 255;
                    unsigned hi = 0;
                    for (const Pixel c : corners) {
                        lo = std::min(lo, (c >> shift) & 0xffu);
                        hi = std::max(hi, (c >> shift) & 0xffu);
                    }
                    const unsigned v = (p >> shift) & 0xffu;
                    outside += v < lo || v > hi;
                }
            }
        }
        EXPECT_EQ(wrong_inside, 0) << size.w << "x" << size.h;
        EXPECT_EQ(outside, 0) << size.w << "x" << size.h;
        // Growing, at most one column and one row in each source pixel's is
        // mixed: fewer than 1024 + 768 lines of the picture.
        if (size.w >= screen_width) {
            EXPECT_LE(mixed, static_cast<long long>(screen_width) * size.h + static_cast<long long>(screen_height) * size.w)
                << size.w << "x" << size.h;
        }
    }
}

TEST(FrameScaler, WeightsAreThePartOfThePixelPastTheEdge) {
    // 2 source pixels over 3: the middle output pixel covers [2/3, 4/3), half in each.
    const std::vector<ScaleTap> taps = scale_taps(2, 3);
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[0].index, 0);
    EXPECT_EQ(taps[0].weight, 0);
    EXPECT_EQ(taps[1].index, 0);
    // The edge between the two source pixels is at 1, and 1/3 of the 2/3 covered lies past it:
    // half the weight goes to source pixel 1, the other half stays with index 0.
    EXPECT_EQ(taps[1].weight, scale_weight_one / 2);
    EXPECT_EQ(taps[2].index, 1);
    EXPECT_EQ(taps[2].weight, 0);
}

// A part of the frame scaled alone writes the pixels the whole picture would
// have there, inside the rectangle it returns and nowhere else, and that
// rectangle holds every pixel of the picture the part changes.
TEST(FrameScaler, APartScaledAloneGivesTheWholePicturesPixelsWhereThePartReaches) {
    const std::vector<Pixel> before = busy_frame();
    const Rect parts[] = {{0, 0, 16, 8}, {500, 296, 48, 24}, {1008, 760, 16, 8}, {333, 0, 1, 768}, {0, 0, 1024, 768}};
    const std::pair<int, int> sizes[] = {{1024, 768}, {2048, 1536}, {1440, 1080}, {2880, 2160}, {600, 450}, {1366, 1025}};
    for (const auto& [w, h] : sizes) {
        const std::vector<Pixel> old_picture = scaled(before, w, h);
        FrameScaler scaler;
        // One resize serves all the parts of this size, and scale_part is used without a whole
        // scale before it.
        scaler.resize(w, h);
        for (const Rect& part : parts) {
            std::vector<Pixel> after = before;
            for (int y = part.y; y < part.y + part.h; ++y) {
                for (int x = part.x; x < part.x + part.w; ++x) {
                    // Inverts the three colour channels and leaves alpha alone. A byte never
                    // equals its inverse, so every pixel of the part really changes.
                    after[static_cast<std::size_t>(y) * frame_pitch + static_cast<std::size_t>(x)] ^= 0x00ffffffu;
                }
            }
            const std::vector<Pixel> whole = scaled(after, w, h);
            std::vector<Pixel> out(whole.size(), untouched);
            // The rectangle can reach past the part's own edges. At 1440 wide, the part from x =
            // 500 to 547 starts at 500 * 1.40625 = 703.125, so output column 703 mixes source
            // columns 499 and 500 and has to be included.
            const Rect r = scaler.scale_part(after.data(), frame_pitch, out.data(), w + margin, part);
            int wrong = 0;
            int missed = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w + margin; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * (w + margin) + static_cast<std::size_t>(x);
                    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                    // Inside the rectangle every pixel must be the whole picture's, even one the
                    // part didn't alter; outside it, margin included, the marker must remain.
                    wrong += out[i] != (inside ? whole[i] : untouched);
                    // Catches a rectangle that is too small: a pixel that differs between the old
                    // and new pictures but lies outside it would be left stale on the display.
                    missed += !inside && whole[i] != old_picture[i];
                }
            }
            EXPECT_LE(r.x + r.w, w);
            EXPECT_EQ(wrong, 0) << w << "x" << h << ", part at " << part.x << "," << part.y;
            EXPECT_EQ(missed, 0) << w << "x" << h << ", part at " << part.x << "," << part.y;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
