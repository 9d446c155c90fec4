// The browser's frame clock, played against displays of any refresh rate:
// the display ticks (with a little jitter), the game works 1 ms per frame
// and then either runs the next frame at once or waits for the next tick.
#include "platform/web/frame_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ombrast::platform::web {
namespace {

struct Display {
    double hz;
    double jitter_ms;  // each tick comes up to this much late, in a fixed pattern
    std::vector<double> stalls;  // the game's frame starting after this time takes 'stall_ms' longer
    double stall_ms = 0;

    double tick_after(double t) const {
        const double period = 1000.0 / hz;
        for (double n = std::floor(t / period);; n += 1) {
            const double at = n * period + jitter_ms * ((static_cast<int>(n) * 7) % 5) / 4.0;
            if (at > t) return at;
        }
    }
};

// Game frames run in the first `seconds` of play.
int frames_in(const Display& display, double seconds) {
    FrameClock clock;
    double t = 0;
    int frames = 0;
    std::size_t stall = 0;
    while (t < seconds * 1000) {
        ++frames;
        t += 1.0;  // the frame's work
        if (stall < display.stalls.size() && t > display.stalls[stall]) {
            t += display.stall_ms;
            ++stall;
        }
        if (clock.shown(t)) continue;
        do {
            t = display.tick_after(t);
        } while (!clock.tick(t));
    }
    return frames;
}

TEST(FrameClock, RunsSixtyFramesASecondAtEveryRefreshRate) {
    for (const double hz : {30.0, 50.0, 59.94, 60.0, 75.0, 90.0, 120.0, 144.0, 165.0, 240.0}) {
        for (const double jitter : {0.0, 1.5}) {
            const int frames = frames_in({hz, jitter, {}}, 20);
            EXPECT_NEAR(frames, 1200, 2) << hz << " Hz, jitter " << jitter << " ms";
        }
    }
}

TEST(FrameClock, ShowsOneGameFramePerTickOfASixtyHertzDisplay) {
    FrameClock clock;
    double t = 0;
    const Display display{60.0, 1.5, {}};
    for (int frame = 0; frame < 600; ++frame) {
        t += 1.0;
        ASSERT_FALSE(clock.shown(t) && frame > 0) << "frame " << frame << " ran without a tick";
        t = display.tick_after(t);
        ASSERT_TRUE(clock.tick(t)) << "frame " << frame << " missed its tick";
    }
}

TEST(FrameClock, CatchesUpAfterAShortStallAndDropsALongOne) {
    // 60 ms behind (under the drop limit): the frames are made up.
    EXPECT_NEAR(frames_in({60.0, 0.0, {1000.0}, 60.0}, 3), 180, 2);
    // Two seconds away (a hidden tab): the time is dropped, not raced
    // through; the three seconds of play give their 180 frames.
    EXPECT_NEAR(frames_in({60.0, 0.0, {1000.0}, 2000.0}, 5), 180, 2);
}

}  // namespace
}  // namespace ombrast::platform::web
