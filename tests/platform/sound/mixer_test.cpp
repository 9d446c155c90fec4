// The mixer: one voice for a sound started many times in a frame, panning by
// x, the oldest voice cut when all are busy, the gap between starts, mute,
// and never a sample at full scale however much plays at once.
#include "platform/sound/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ombrast::platform {
namespace {

// A constant tone of the given level and length (frames of the game).
Effect flat(std::int16_t level, int frames, int min_gap = 0) {
    return Effect{std::vector<std::int16_t>(static_cast<std::size_t>(frames * samples_per_frame), level), 1.0f,
                  min_gap};
}

int peak(const Mixer::Block& b) {
    int p = 0;
    for (std::int16_t s : b) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

// Mean of one channel (0 left, 1 right).
double level(const Mixer::Block& b, int channel) {
    double sum = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < b.size(); i += 2) sum += std::abs(b[i]);
    return sum / samples_per_frame;
}

TEST(Mixer, SilentWithNothingStarted) {
    Mixer m({flat(1000, 2)});
    EXPECT_EQ(peak(m.mix_frame()), 0);
}

TEST(Mixer, ManyStartsInOneFrameAreOneVoiceALittleLouder) {
    Mixer once({flat(1000, 2)});
    once.start(0, 512, 1);
    const double single = level(once.mix_frame(), 0);
    Mixer ring({flat(1000, 2)});
    ring.start(0, 512, 76);
    EXPECT_EQ(ring.busy_voices(), 1);
    const double many = level(ring.mix_frame(), 0);
    EXPECT_GT(many, single * 1.1);
    EXPECT_LE(many, single * 1.51);
}

TEST(Mixer, PannedByX) {
    Mixer m({flat(1000, 1)});
    m.start(0, 0, 1);
    const Mixer::Block left = m.mix_frame();
    m.start(0, 1023, 1);
    const Mixer::Block right = m.mix_frame();
    m.start(0, 512, 1);
    const Mixer::Block centre = m.mix_frame();
    EXPECT_GT(level(left, 0), 3 * level(left, 1));
    EXPECT_GT(level(right, 1), 3 * level(right, 0));
    EXPECT_NEAR(level(centre, 0), level(centre, 1), 2.0);
    EXPECT_GT(level(left, 1), 0) << "the far side still hears a little";
}

TEST(Mixer, AllVoicesBusyCutsTheOldest) {
    // Effect 0 would play for 1000 frames, every other one for 100.
    std::vector<Effect> effects{flat(10, 1000)};
    for (int i = 1; i <= mixer_voices; ++i) effects.push_back(flat(10, 100));
    Mixer m(std::move(effects));
    for (int i = 0; i < mixer_voices; ++i) {
        m.start(i, 512, 1);
        m.mix_frame();
    }
    EXPECT_EQ(m.busy_voices(), mixer_voices);
    m.start(mixer_voices, 512, 1);  // no voice free: effect 0, the oldest, makes way
    EXPECT_EQ(m.busy_voices(), mixer_voices);
    for (int i = 0; i < 101; ++i) m.mix_frame();
    EXPECT_EQ(m.busy_voices(), 0) << "the long effect was cut, not a younger one";
}

TEST(Mixer, AVoiceEndsWithItsSamples) {
    Mixer m({flat(1000, 2)});
    m.start(0, 512, 1);
    m.mix_frame();
    m.mix_frame();
    EXPECT_EQ(m.busy_voices(), 0);
    EXPECT_EQ(peak(m.mix_frame()), 0);
}

TEST(Mixer, StartsWithinTheGapAreNotHeard) {
    Mixer m({flat(1000, 1, 3)});
    m.start(0, 512, 1);
    m.mix_frame();  // frame 0
    m.start(0, 512, 1);
    EXPECT_EQ(peak(m.mix_frame()), 0) << "frame 1 is within the gap";
    m.mix_frame();
    m.start(0, 512, 1);
    EXPECT_GT(peak(m.mix_frame()), 0) << "frame 3 is not";
}

TEST(Mixer, MuteSilencesButTheVoicesGoOn) {
    Mixer m({flat(1000, 3)});
    m.set_muted(true);
    m.start(0, 512, 1);
    EXPECT_EQ(peak(m.mix_frame()), 0);
    m.set_muted(false);
    EXPECT_GT(peak(m.mix_frame()), 0);
    m.mix_frame();
    EXPECT_EQ(m.busy_voices(), 0) << "it ended on time, muted or not";
}

TEST(Mixer, EverythingAtOnceStaysBelowFullScale) {
    // Every voice at full scale with the same sign: the worst case for the sum.
    std::vector<Effect> effects;
    for (int i = 0; i < mixer_voices; ++i) effects.push_back(flat(32767, 20));
    Mixer m(std::move(effects));
    m.set_volume(1.0f);
    int top = 0;
    for (int f = 0; f < 40; ++f) {
        if (f < mixer_voices) m.start(f, f * 30, 76);
        top = std::max(top, peak(m.mix_frame()));
    }
    EXPECT_GT(top, 20000);
    EXPECT_LE(top, static_cast<int>(mix_ceiling * 32767) + 1);
}

TEST(Mixer, TheLimiterLetsGoAgain) {
    Mixer m({flat(32767, 5), flat(1000, 200)});
    m.set_volume(1.0f);
    m.start(0, 512, 76);
    m.start(1, 512, 1);
    for (int f = 0; f < 5; ++f) m.mix_frame();
    for (int f = 0; f < 100; ++f) m.mix_frame();
    // Back at full gain: a quiet voice alone is not held down.
    EXPECT_NEAR(level(m.mix_frame(), 0), 1000.0, 5.0);
}

}  // namespace
}  // namespace ombrast::platform
