// The vector loop of turned draws against the plain one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/pixel_samples.hpp"
#include "platform/base/random.hpp"

namespace ombrast::platform {
namespace {

using samples::frame_pixels;
using samples::pixel_runs;

// Every angle's sampling, scaled up and down, cut by the frame's edges, over
// opaque, transparent and translucent texels: the vector loops fetch and blend
// exactly the texels the plain loop does.
TEST(TurnedDraws, SampleLikeThePlainLoop) {
    Random rng(11);
    const std::vector<Pixel> texels = pixel_runs(rng, 37 * 23);
    const Texels src{texels.data(), 37, 23};
    const Rect parts[] = {{0, 0, 37, 23}, {4, 3, 9, 17}};
    const Rect boxes[] = {{20, 25, 37, 23}, {-9, 40, 61, 50}, {70, -6, 14, 9}, {33, 30, 3, 1}, {10, 60, 90, 30}};
    for (int degrees = 1; degrees < 360; degrees += 7) {
        for (const Rect& part : parts) {
            for (const Rect& box : boxes) {
                for (const int alpha : {255, 90}) {
                    std::vector<Pixel> vector_frame = frame_pixels(rng, 96 * 80);
                    std::vector<Pixel> plain_frame = vector_frame;
                    blend_turned({vector_frame.data(), 96, 80, 0, 80}, src, part, box, degrees, alpha);
                    blend_turned_plain({plain_frame.data(), 96, 80, 0, 80}, src, part, box, degrees, alpha);
                    ASSERT_EQ(vector_frame, plain_frame) << degrees << " degrees, box x " << box.x << " w " << box.w
                                                         << ", part w " << part.w << ", alpha " << alpha;
                }
            }
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
