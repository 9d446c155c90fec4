#include "platform/sdl/sound_queue.hpp"

#include <algorithm>
#include <cmath>

namespace ombrast::platform::sdl {
namespace {

// One sample of change per this many samples of excess over the target.
constexpr double gain_samples = 64.0;
// The share of the newest excess in the smoothed one: the queue's level
// jumps by the device's chunks as the card takes them.
constexpr double smoothing = 1.0 / 16.0;

}  // namespace

int QueueSteering::block_samples(double queued_samples) {
    excess_ += (queued_samples - target_samples - excess_) * smoothing;
    const double change = std::clamp(-excess_ / gain_samples, -static_cast<double>(most_change),
                                     static_cast<double>(most_change));
    return samples_per_frame + static_cast<int>(std::lround(change));
}

void resample_block(const Mixer::Block& block, int samples, std::int16_t* out) {
    if (samples <= 0) return;
    // Output sample j lies at j * 735 / samples input samples, in 1/65536ths.
    const std::int64_t step = (std::int64_t{samples_per_frame} << 16) / samples;
    for (int j = 0; j < samples; ++j) {
        const std::int64_t at = step * j;
        const int i = static_cast<int>(at >> 16);
        const int next = std::min(i + 1, samples_per_frame - 1);
        const std::int64_t f = at & 0xffff;
        for (int c = 0; c < 2; ++c) {
            const std::int64_t a = block[static_cast<std::size_t>(2 * i + c)];
            const std::int64_t b = block[static_cast<std::size_t>(2 * next + c)];
            out[2 * j + c] = static_cast<std::int16_t>(a + (((b - a) * f) >> 16));
        }
    }
}

}  // namespace ombrast::platform::sdl
