/*
 * Scales one synthetic frame with a single FrameScaler and with BandedScaler on one to four
 * threads, at five output sizes, and demands identical pixels. The single scaler supplies the
 * expected picture and, through reach, the rectangle where each source part should land. Pixels
 * outside those rectangles must stay untouched.
 */
#include "platform/drawing/banded_scaler.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/drawing/frame.hpp"

namespace ombrast::platform {
namespace {

std::vector<Pixel> busy_frame() {
    std::vector<Pixel> frame(static_cast<std::size_t>(frame_pitch) * screen_height, 0);
    // The multiplication scatters neighbouring indices, so a sample taken from the wrong place
    // shows as a wrong colour. The shift clears the top byte, which then holds full alpha.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xff000000u | (static_cast<Pixel>(i * 2654435761u) >> 8);
    return frame;
}

// However many bands scale it, whole or by parts, the picture holds the
// pixels one scaler gives, and each part's reach is where they were written.
TEST(BandedScaler, AnyNumberOfBandsGivesThePixelsOfOneScaler) {
    const std::vector<Pixel> frame = busy_frame();
    // The empty part must add nothing to reached, hence three results for four parts. It stands
    // last so that reached[i] still belongs to parts[i].
    const std::vector<Rect> parts = {{0, 0, 16, 8}, {400, 200, 64, 40}, {1008, 760, 16, 8}, {0, 0, 0, 0}};
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1440, 1080}, std::pair{2880, 2160}, std::pair{1367, 1025}, std::pair{2100, 1575}}) {
        FrameScaler one;
        one.resize(w, h);
        std::vector<Pixel> expected(static_cast<std::size_t>(w) * h, 0);
        one.scale(frame.data(), frame_pitch, expected.data(), w);
        for (const int threads : {1, 2, 3, 4}) {
            BandedScaler banded(threads);
            banded.resize(w, h);
            std::vector<Pixel> whole(expected.size(), 1);
            banded.scale(frame.data(), frame_pitch, whole.data(), w);
            EXPECT_TRUE(whole == expected) << w << "x" << h << " on " << threads;
            // The fill value 1 is not opaque as the frame's pixels are, so a pixel left unwritten
            // can be told from a scaled one.
            std::vector<Pixel> by_parts(expected.size(), 1);
            std::vector<Rect> reached;
            banded.scale_parts(frame.data(), frame_pitch, by_parts.data(), w, parts, reached);
            ASSERT_EQ(reached.size(), 3u);
            std::vector<bool> inside(expected.size(), false);
            for (std::size_t i = 0; i < reached.size(); ++i) {
                const Rect r = one.reach(parts[i]);
                EXPECT_TRUE(r.x == reached[i].x && r.y == reached[i].y && r.w == reached[i].w && r.h == reached[i].h);
                for (int y = r.y; y < r.y + r.h; ++y) {
                    for (int x = r.x; x < r.x + r.w; ++x) inside[static_cast<std::size_t>(y) * w + x] = true;
                }
            }
            int wrong = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) wrong += by_parts[i] != (inside[i] ? expected[i] : 1u);
            EXPECT_EQ(wrong, 0) << w << "x" << h << " on " << threads;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
