#include "platform/sdl/sound_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace ombrast::platform::sdl {
namespace {

constexpr int device_chunk = 441;  // what the card takes at a time (10 ms)
constexpr int frames_per_minute = 60 * 60;
// Latency heard under the goal: the queue plus the device's 10 ms under 40 ms.
constexpr int below_goal_samples = 30 * sound_rate / 1000;

// A card as the game sees it through SDL's queue: it takes a chunk at a time
// on a clock of its own, `rate` times the game's.
struct Card {
    double rate = 1.0;
    double stall_at_s = 1e9;  // from then it takes nothing for stall_s, then goes on
    double stall_s = 0;       // at its own pace: its clock does not wait, nothing is caught up
    bool jittery = false;     // takes two blocks every other frame instead
    int game_late_frames = 0; // at stall_at_s the game, not the card, misses frames, then plays them at once
};

struct QueueRun {
    int underruns = 0;         // the card found too little, outside a stall
    double worst_latency_ms = 0;  // after the first ten seconds, before any stall (after it: recovery_frames)
    double mean_block = 0;     // samples a block played
    std::uint32_t most_queued = 0;
    int most_change = 0;       // the most samples a block gained or lost
    int most_step = 0;         // ... and its change from one block to the next
    bool over_fine_bound_near_target = false;  // a change over 4 samples in the fine steering
    int far_starts = 0;        // times the strong steering started
    int recovery_frames = 0;   // from a stall's end until the queue stays under the goal
    int dropped = 0;
    int clears = 0;
};

// `minutes` of the game feeding `card` one block a frame, in simulated time:
// the queue as the sound card's play() keeps it.
QueueRun feed_card(const Card& card, int minutes = 10) {
    QueueSteering steering;
    QueueRun run;
    double queued = 0;
    const double pull_every = device_chunk / (sound_rate * card.rate);  // seconds
    double next_pull = 0;
    bool started = false;
    long long played = 0;
    int played_blocks = 0;
    int last_change = 0;
    bool last_played = false;
    const int frames = minutes * frames_per_minute;
    const int stall_end = static_cast<int>(std::min(std::ceil((card.stall_at_s + card.stall_s) * 60), 1e9)) + card.game_late_frames;
    int last_over_goal = -1;
    for (int frame = 0; frame < frames; ++frame) {
        const double now = frame / 60.0;
        const auto take = [&](double samples, bool stalled) {
            if (queued < samples && !stalled) ++run.underruns;
            queued = std::max(0.0, queued - samples);
        };
        if (card.jittery && started && frame % 2 == 1) take(2 * samples_per_frame, false);
        while (!card.jittery && started && next_pull <= now) {
            const bool stalled = next_pull >= card.stall_at_s && next_pull < card.stall_at_s + card.stall_s;
            if (!stalled) take(device_chunk, false);
            next_pull += pull_every;
        }
        const bool since_stall = now >= card.stall_at_s;
        if (frame >= 600 && !since_stall) run.worst_latency_ms = std::max(run.worst_latency_ms, 1000.0 * queued / sound_rate + 10.0);
        if (since_stall && queued >= below_goal_samples) last_over_goal = frame;

        const int late_from = static_cast<int>(std::min(card.stall_at_s * 60, 1e9));
        const int blocks = frame < late_from ? 1 : frame < late_from + card.game_late_frames ? 0
                           : frame == late_from + card.game_late_frames ? card.game_late_frames + 1 : 1;
        for (int b = 0; b < blocks; ++b) {
            const bool was_far = steering.far_off();
            const BlockPlan plan = steering.plan(static_cast<std::uint32_t>(queued));
            if (plan.clear_queue) queued = 0;
            if (plan.silence_first) queued += samples_per_frame;
            queued += plan.samples;
            run.most_queued = std::max(run.most_queued, static_cast<std::uint32_t>(queued));
            if (!was_far && steering.far_off()) ++run.far_starts;
            if (plan.samples > 0) {
                const int change = plan.samples - samples_per_frame;
                run.most_change = std::max(run.most_change, std::abs(change));
                if (std::abs(change) > QueueSteering::most_change && !steering.far_off()) run.over_fine_bound_near_target = true;
                if (last_played && !plan.silence_first) run.most_step = std::max(run.most_step, std::abs(change - last_change));
                last_change = change;
                played += plan.samples;
                ++played_blocks;
            }
            last_played = plan.samples > 0;
        }
        if (!started) {
            started = true;
            next_pull = now;
        }
    }
    run.mean_block = static_cast<double>(played) / std::max(played_blocks, 1);
    if (card.stall_s > 0 || card.game_late_frames > 0) run.recovery_frames = std::max(0, last_over_goal - stall_end);
    run.dropped = steering.dropped_blocks();
    run.clears = steering.stale_clears();
    return run;
}

// Clocks a fraction of a percent apart, either way: the queue settles near
// its target, the card never runs dry and the blocks follow the card's rate.
TEST(SoundQueue, DriftIsAbsorbedByResamplingWithoutGapsAndWithLowLatency) {
    for (const double rate : {1.0, 0.9995, 1.0005, 0.999, 1.001, 0.996, 1.004}) {
        const QueueRun run = feed_card(Card{rate});
        EXPECT_EQ(run.underruns, 0) << rate;
        EXPECT_LT(run.worst_latency_ms, 40.0) << rate;
        EXPECT_NEAR(run.mean_block, samples_per_frame * rate, 0.05) << rate;
        EXPECT_EQ(run.dropped, 0) << rate;
        EXPECT_EQ(run.far_starts, 0) << rate << ": the fine steering holds it alone";
        EXPECT_LE(run.most_change, QueueSteering::most_change) << rate;
        EXPECT_LE(run.most_step, 1) << rate;
    }
}

struct Disturbance {
    const char* what;
    Card card;
    int minutes;
    int clears;             // -1: the card never comes back
    int most_recovery;      // frames from the end of a stall until the queue stays under the goal
    double most_latency_ms; // outside a stall and its recovery
    int most_underruns = 0; // only where the game itself is late
};

// A stall, a stopped card, a jittery one, one too far off for the fine
// steering, and the game falling behind and catching up: the queue stays
// bounded, the card finds it empty only when the game was late, the pitch
// only glides, and a short stall is drained without losing a block.
// A card that stopped (200 ms or more) loses what it held and, when it
// takes sound again, plays the game as it is now.
TEST(SoundQueue, StallsAndStopsAreAbsorbedOrCutCleanlyWithinBounds) {
    constexpr double at = 60;  // seconds
    const Disturbance cases[] = {
        {"a stall of 50 ms", Card{1.0, at, 0.05}, 3, 0, 120, 40},
        {"a stall of 100 ms", Card{1.0, at, 0.1}, 3, 0, 240, 40},
        {"a stall of 100 ms on a card slower by 0.05 %", Card{0.9995, at, 0.1}, 3, 0, 240, 40},
        {"a stall of 100 ms on a card faster by 0.05 %", Card{1.0005, at, 0.1}, 3, 0, 240, 40},
        {"a stall of 150 ms", Card{1.0, at, 0.15}, 3, 0, 330, 40},
        {"a stall of 300 ms", Card{1.0, at, 0.3}, 3, 1, 2, 40},
        {"a card stopped for 5 s", Card{1.0, at, 5}, 3, 1, 2, 40},
        {"a card stopped for good", Card{1.0, at, 1e9}, 3, -1, -1, 40},
        {"a jittery card taking two blocks every other frame", Card{1.0, 1e9, 0, true}, 10, 0, 0, 40},
        {"a card slower by 1 %", Card{0.99, 1e9, 0}, 10, 0, 0, 45},
        {"a card faster by 1 %", Card{1.01, 1e9, 0}, 10, 0, 0, 40},
        {"the game two frames late, then catching up", Card{1.0, at, 0, false, 2}, 3, 0, 100, 40, 2},
        {"the game three frames late, then catching up", Card{1.0, at, 0, false, 3}, 3, 0, 130, 40, 4},
    };
    for (const Disturbance& c : cases) {
        const QueueRun run = feed_card(c.card, c.minutes);
        EXPECT_LE(run.underruns, c.most_underruns) << c.what;
        EXPECT_LE(run.most_queued, QueueSteering::stopped_above + samples_per_frame + QueueSteering::most_change) << c.what;
        EXPECT_LE(run.most_change, QueueSteering::most_far_change) << c.what;
        EXPECT_LE(run.most_step, 1) << c.what << ": the pitch glides";
        EXPECT_FALSE(run.over_fine_bound_near_target) << c.what;
        EXPECT_EQ(run.clears, std::max(c.clears, 0)) << c.what;
        EXPECT_LT(run.worst_latency_ms, c.most_latency_ms) << c.what;
        if (c.clears == 0) {
            EXPECT_EQ(run.dropped, 0) << c.what;
        } else {
            EXPECT_GT(run.dropped, 0) << c.what;
        }
        if (c.clears > 0) {
            const int stall_frames = static_cast<int>(c.card.stall_s * 60);
            EXPECT_LE(run.dropped, stall_frames + 14) << c.what << ": what the queue held, no more";
        }
        if (c.most_recovery >= 0) {
            EXPECT_LE(run.recovery_frames, c.most_recovery) << c.what;
        }
        EXPECT_LE(run.far_starts, 1) << c.what << ": the strong steering starts once, never over and over";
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
