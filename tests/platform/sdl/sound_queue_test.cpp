#include "platform/sdl/sound_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace ombrast::platform::sdl {
namespace {

constexpr int device_chunk = 441;  // what the card takes at a time (10 ms)

struct QueueRun {
    int underruns = 0;
    double worst_latency_ms = 0;  // after the first ten seconds
    double mean_block = 0;
};

// Ten minutes of the game feeding a card whose clock runs at `rate` times
// the game's: the queue as play() keeps it, in simulated time.
QueueRun feed_card(double rate) {
    QueueSteering steering;
    QueueRun run;
    double queued = 0;
    const double pull_every = device_chunk / (sound_rate * rate);  // seconds
    double next_pull = 0;
    bool started = false;
    long long total = 0;
    constexpr int frames = 60 * 600;
    for (int frame = 0; frame < frames; ++frame) {
        const double now = frame / 60.0;
        while (started && next_pull <= now) {
            if (queued < device_chunk) {
                ++run.underruns;
                queued = 0;
            } else {
                queued -= device_chunk;
            }
            next_pull += pull_every;
        }
        if (frame >= 600) run.worst_latency_ms = std::max(run.worst_latency_ms, 1000.0 * queued / sound_rate + 10.0);
        if (queued == 0) {
            queued += samples_per_frame;  // silence first, as the card does
            steering.restart();
        }
        const int samples = steering.block_samples(queued);
        EXPECT_LE(std::abs(samples - samples_per_frame), QueueSteering::most_change);
        queued += samples;
        total += samples;
        if (!started) {
            started = true;
            next_pull = now;
        }
    }
    run.mean_block = static_cast<double>(total) / frames;
    return run;
}

// Clocks a fraction of a percent apart, either way: the queue settles near
// its target, the card never runs dry and the blocks follow the card's rate.
TEST(SoundQueue, DriftIsAbsorbedByResamplingWithoutGapsAndWithLowLatency) {
    for (const double rate : {1.0, 0.999, 1.001, 0.996, 1.004}) {
        const QueueRun run = feed_card(rate);
        EXPECT_EQ(run.underruns, 0) << rate;
        EXPECT_LT(run.worst_latency_ms, 40.0) << rate;
        EXPECT_NEAR(run.mean_block, samples_per_frame * rate, 0.05) << rate;
    }
}

Mixer::Block ramp_block() {
    Mixer::Block b{};
    for (int i = 0; i < samples_per_frame; ++i) {
        b[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(i * 40 - 14000);
        b[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-i * 40 + 14000);
    }
    return b;
}

TEST(SoundQueue, ResamplingKeepsTheBlockAtItsOwnLengthAndStretchesItSmoothlyOtherwise) {
    const Mixer::Block block = ramp_block();
    std::array<std::int16_t, 2 * (samples_per_frame + QueueSteering::most_change + 1)> out{};  // one sample to spare
    resample_block(block, samples_per_frame, out.data());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin())) << "735 samples: the block as it is";
    for (const int samples : {samples_per_frame - 4, samples_per_frame - 1, samples_per_frame + 4}) {
        out.fill(0);
        resample_block(block, samples, out.data());
        EXPECT_EQ(out[0], block[0]);
        EXPECT_EQ(out[1], block[1]);
        for (int j = 1; j < samples; ++j) {
            const auto at = [&](int i, int c) { return out[static_cast<std::size_t>(2 * i + c)]; };
            EXPECT_GE(at(j, 0), at(j - 1, 0)) << "the left ramp still rises at " << j;
            EXPECT_LE(at(j, 1), at(j - 1, 1)) << "the right ramp still falls at " << j;
            EXPECT_LE(at(j, 0) - at(j - 1, 0), 41) << "no step larger than the input's";
        }
        EXPECT_GE(out[static_cast<std::size_t>(2 * (samples - 1))], block[2 * (samples_per_frame - 2)]);
        EXPECT_EQ(out[static_cast<std::size_t>(2 * samples)], 0) << "nothing written past the block";
    }
}

}  // namespace
}  // namespace ombrast::platform::sdl
