#pragma once
// How many samples each block of the mix puts into the sound card's queue.
// The queue is kept near a small target, so a sound is heard soon after its
// frame; the card's clock and the game's drift apart, and instead of
// dropping or doubling whole blocks, a block is resampled to a few samples
// more or fewer (at most 0.54 %, inaudible), steered by the queue's smoothed
// excess over the target.

#include <cstdint>

#include "platform/sound/mixer.hpp"

namespace ombrast::platform::sdl {

class QueueSteering {
public:
    static constexpr int most_change = 4;  // samples a block may gain or lose
    // What the queue should hold when a block comes: one block, so two right
    // after it, and a frame may come a block late without a gap.
    static constexpr double target_samples = samples_per_frame;

    // The queue held queued_samples (stereo samples) when this block came:
    // the length to resample it to, samples_per_frame +- most_change.
    int block_samples(double queued_samples);
    // The queue ran dry and starts again from silence.
    void restart() { excess_ = 0; }

private:
    double excess_ = 0;  // smoothed samples queued over the target
};

// The block's 735 stereo samples stretched or squeezed to `samples` stereo
// samples into out, by linear interpolation: the first sample stays, and at
// 735 the block comes out exactly as it went in.
void resample_block(const Mixer::Block& block, int samples, std::int16_t* out);

}  // namespace ombrast::platform::sdl
