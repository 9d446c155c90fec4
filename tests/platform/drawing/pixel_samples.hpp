#pragma once
// Pixels for the tests of the composing loops: random ones with every kind
// of alpha, and runs of opaque and transparent ones as in keyed sprites.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/base/random.hpp"

namespace ombrast::platform::samples {

// Random pixels with every kind of alpha, transparent and opaque ones common.
inline std::vector<Pixel> random_pixels(Random& rng, std::size_t n) {
    std::vector<Pixel> out(n);
    for (Pixel& p : out) {
        const int kind = rng.random_int(3);
        const Pixel a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<Pixel>(rng.random_int(255));
        p = (a << 24) | static_cast<Pixel>(rng.random_int(0xffffff));
    }
    return out;
}

// Random pixels as a frame holds them: any colour, opaque.
inline std::vector<Pixel> frame_pixels(Random& rng, std::size_t n) {
    std::vector<Pixel> out = random_pixels(rng, n);
    for (Pixel& p : out) p |= opaque_black;
    return out;
}

// Runs of up to 12 opaque, transparent or mixed pixels, as in a keyed sprite's
// rows: whole groups of the vector loops are then opaque or transparent.
inline std::vector<Pixel> pixel_runs(Random& rng, std::size_t n) {
    std::vector<Pixel> out = random_pixels(rng, n);
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = std::min(n, i + 1 + static_cast<std::size_t>(rng.random_int(11)));
        const int kind = rng.random_int(2);
        for (; i < end; ++i) {
            if (kind == 0) out[i] &= 0x00ffffffu;
            if (kind == 1) out[i] |= opaque_black;
        }
    }
    return out;
}

// A spark's shape: a disc in a 10 x 10 box, transparent outside (and so in
// the box's outermost ring).
inline std::vector<Pixel> disc_pixels(Random& rng) {
    std::vector<Pixel> out = random_pixels(rng, 100);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int dx = 2 * x - 9;
            const int dy = 2 * y - 9;
            if (dx * dx + dy * dy > 74) out[static_cast<std::size_t>(y * 10 + x)] &= 0x00ffffffu;
        }
    }
    return out;
}

}  // namespace ombrast::platform::samples
