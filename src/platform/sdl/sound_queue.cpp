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

BlockPlan QueueSteering::plan(std::uint32_t queued_samples) {
    if (stopped_) {
        if (queued_samples >= last_queued_) {  // still stopped: this block could only be heard late
            last_queued_ = queued_samples;
            ++dropped_;
            return {};
        }
        // It takes sound again: everything it still holds is older than the stall.
        stopped_ = false;
        ++clears_;
        dropped_ += static_cast<int>((queued_samples + samples_per_frame - 1) / samples_per_frame);
        restart();
        return {true, true, samples_per_frame};
    }
    if (queued_samples > stopped_above) {
        stopped_ = true;
        last_queued_ = queued_samples;
        ++dropped_;
        return {};
    }
    BlockPlan plan;
    if (queued_samples == 0) {  // ran dry (or the first block): silence first, so the next late frame finds some
        plan.silence_first = true;
        restart();
    }
    plan.samples = samples_per_frame + next_change(queued_samples);
    return plan;
}

void QueueSteering::restart() {
    excess_ = 0;
    change_ = 0;
    far_off_ = false;
}

int QueueSteering::next_change(double queued_samples) {
    excess_ += (queued_samples - target_samples - excess_) * smoothing;
    if (excess_ > far_above || excess_ < -far_below) far_off_ = true;
    // It ends only once the block's change is back within the fine bound, so the change glides.
    if (std::abs(excess_) < back_within && std::abs(change_) <= most_change) far_off_ = false;
    const double bound = far_off_ ? most_far_change : most_change;
    const double wanted = std::clamp(-excess_ / gain_samples, -bound, bound);
    change_ = static_cast<int>(std::lround(std::clamp(wanted, change_ - 1.0, change_ + 1.0)));
    return change_;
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
