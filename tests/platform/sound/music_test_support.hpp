#pragma once
// Small helpers of the music tests: a pattern from text, rendering into a
// buffer, and measures of a stretch of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sound/music_pattern.hpp"

namespace ombrast::platform::music_testing {

inline MusicPattern pattern(const std::string& text) {
    std::string error;
    auto p = parse_pattern(text, error);
    EXPECT_TRUE(p) << error;
    return p ? *p : MusicPattern{};
}

// Renders n stereo samples through anything with render(float*, int), in
// pieces of one game frame, as the mixer does.
template <typename Player>
std::vector<float> render(Player& player, int n) {
    std::vector<float> out(2 * static_cast<std::size_t>(n), 0.0f);
    for (int at = 0; at < n; at += 735) player.render(out.data() + 2 * at, std::min(735, n - at));
    return out;
}

// Root mean square of the left channel from sample first, count samples.
inline double rms(const std::vector<float>& s, int first, int count) {
    double sum = 0;
    for (int i = first; i < first + count; ++i) sum += double(s[2 * static_cast<std::size_t>(i)]) * s[2 * static_cast<std::size_t>(i)];
    return std::sqrt(sum / count);
}

// The largest step from one left sample to the next in [first, first + count).
inline double largest_jump(const std::vector<float>& s, int first, int count) {
    double top = 0;
    for (int i = first + 1; i < first + count; ++i) {
        top = std::max(top, double(std::abs(s[2 * static_cast<std::size_t>(i)] - s[2 * static_cast<std::size_t>(i - 1)])));
    }
    return top;
}

}  // namespace ombrast::platform::music_testing
