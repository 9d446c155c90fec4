#pragma once
// How each block of the mix goes into the sound card's queue. The queue is
// kept near a small target, so a sound is heard soon after its frame. The
// card's clock and the game's drift apart, and instead of dropping or
// doubling whole blocks, a block is resampled to a few samples more or fewer,
// steered by the queue's smoothed excess over the target:
// - near the target, at most 4 samples a block (0.54 %, inaudible);
// - far off it, up to 22 samples (3 %, a slight shift in pitch for a second
//   or a few): after the card stalled, or the game fell a few frames behind
//   and caught up, the queue drains back smoothly instead of losing a block,
//   which would be a click and a lost strike; and a card whose clock is
//   further off than the fine steering follows is followed.
//   Both steer by the same law, one sample per 64 of excess, and differ
//   only in how far a block may go. Hysteresis: the wider bound starts at 1
//   block of excess (or half a block short) and ends once the excess is
//   back within a quarter block and the change within the fine bound; the
//   fine steering's own level (under 256 samples of excess for any drift it
//   follows) never starts it, and a block's length never jumps when it ends.
// - A card whose queue holds more than 200 ms has stopped taking sound: the
//   game's blocks are left out while it stays so (they could only be heard
//   late), and when it takes sound again, what it still holds is cleared,
//   so the player hears the game as it is now, never sound 200 ms or more
//   old followed by seconds of it draining.
// The length of a block moves by at most one sample from one block to the
// next, so the pitch glides (0.14 % a block) and never jumps.

#include <cstdint>

#include "platform/sound/mixer.hpp"

namespace ombrast::platform::sdl {

// What the card does with one block of the mix.
struct BlockPlan {
    bool clear_queue = false;    // the queue's sound is stale: empty it first
    bool silence_first = false;  // a block of silence before this one (the queue ran dry)
    int samples = 0;             // the block resampled to this many stereo samples; 0: left out
};

class QueueSteering {
public:
    static constexpr int most_change = 4;  // samples a block may gain or lose near the target
    static constexpr int most_far_change = 22;  // ... and far off it
    // What the queue should hold when a block comes: one block, so two right
    // after it, and a frame may come a block late without a gap.
    static constexpr double target_samples = samples_per_frame;
    // The smoothed excess over the target that starts the strong steering
    // (a queue of two blocks, or half a block), and the one it ends within.
    static constexpr double far_above = 1.0 * samples_per_frame;
    static constexpr double far_below = 0.5 * samples_per_frame;
    static constexpr double back_within = 0.25 * samples_per_frame;
    // More than this many samples queued (200 ms): the card has stopped.
    static constexpr std::uint32_t stopped_above = 12 * samples_per_frame;

    // The queue held queued_samples (stereo samples) when this block came.
    BlockPlan plan(std::uint32_t queued_samples);

    bool far_off() const { return far_off_; }  // steered by up to most_far_change
    bool stopped() const { return stopped_; }
    // Blocks never heard: left out while the card stopped, or cleared from
    // its queue when it came back (a part of a block counts as one).
    int dropped_blocks() const { return dropped_; }
    int stale_clears() const { return clears_; }  // times the queue was cleared

private:
    void restart();
    int next_change(double queued_samples);

    double excess_ = 0;  // smoothed samples queued over the target
    int change_ = 0;     // the last block's samples over samples_per_frame
    bool far_off_ = false;
    bool stopped_ = false;
    std::uint32_t last_queued_ = 0;  // while stopped: the queue at the last block
    int dropped_ = 0;
    int clears_ = 0;
};

// The block's 735 stereo samples stretched or squeezed to `samples` stereo
// samples into out, by linear interpolation: the first sample stays, and at
// 735 the block comes out exactly as it went in.
void resample_block(const Mixer::Block& block, int samples, std::int16_t* out);

}  // namespace ombrast::platform::sdl
