// The mixer: one voice for a sound started many times in a frame, panning by
// x, the oldest voice cut when all are busy, the gap between starts, mute,
// and never a sample at full scale however much plays at once; starts varied
// the same way every run; the music ducked under the effects, the two
// volumes apart, and mute silencing both.
#include "platform/sound/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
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


// A steady tone as the only track of the music.
std::vector<std::optional<MusicPattern>> steady_music() {
    std::string error;
    std::vector<std::optional<MusicPattern>> tracks;
    tracks.push_back(parse_pattern("voice a sine level=0.5 sustain=1 attack=1\na: A3\n", error));
    return tracks;
}

// Mean level of one channel over frames of music alone: effects 0 started
// at frame `at` when at >= 0.
std::vector<double> music_levels(Mixer& m, int frames, int at = -1) {
    std::vector<double> levels;
    for (int f = 0; f < frames; ++f) {
        if (f == at) m.start(0, 512, 1);
        levels.push_back(level(m.mix_frame(), 0));
    }
    return levels;
}

TEST(Mixer, EffectsDuckTheMusicBriefly) {
    Mixer m({flat(12000, 5)}, steady_music());
    m.play_music(0, 0);
    const std::vector<double> before = music_levels(m, 30);
    EXPECT_FLOAT_EQ(m.duck(), 1.0f);
    m.start(0, 512, 1);
    m.mix_frame();
    for (int f = 0; f < 4; ++f) m.mix_frame();
    EXPECT_LE(m.duck(), 0.6f) << "a loud effect pulls the music down";
    const std::vector<double> after = music_levels(m, 40);
    EXPECT_LT(after[0], before.back()) << "still ducked right after it";
    EXPECT_FLOAT_EQ(m.duck(), 1.0f) << "back within two thirds of a second";
    EXPECT_NEAR(after.back(), before.back(), before.back() * 0.05);
}

TEST(Mixer, MusicAndEffectsHaveVolumesOfTheirOwnAndMuteSilencesBoth) {
    // Effect 0 plays from frame 20 to 30; the music throughout.
    const auto run = [](float music, float effects, bool muted, int at = 20) {
        Mixer m({flat(8000, 10)}, steady_music());
        m.play_music(0, 0);
        m.set_music_volume(music);
        m.set_effects_volume(effects);
        m.set_muted(muted);
        return music_levels(m, 30, at);
    };
    const std::vector<double> both = run(1, 1, false), no_music = run(0, 1, false), no_effects = run(1, 0, false);
    EXPECT_GT(both[15], 100.0) << "the music alone";
    EXPECT_EQ(no_music[15], 0.0);
    EXPECT_EQ(no_effects[25], run(1, 1, false, -1)[25]) << "no effect heard, none ducks the music";
    EXPECT_GT(no_music[25], 2000.0) << "the effect alone";
    EXPECT_LT(run(0.25f, 1, false)[15], both[15] * 0.3);
    for (double l : run(1, 1, true)) EXPECT_EQ(l, 0.0);
}

TEST(Mixer, FrequentStartsVaryTheSameWayEveryRun) {
    // A tone that rises, so a change of pitch changes where it ends.
    std::vector<std::int16_t> ramp(2000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 10);
    const auto run = [&ramp](float pitch, float level_spread, int width) {
        Mixer m({Effect{ramp, 1.0f, 1, pitch, level_spread, width}});
        std::vector<Mixer::Block> blocks;
        for (int f = 0; f < 24; ++f) {
            if (f % 3 == 0) m.start(0, 512, 1);
            blocks.push_back(m.mix_frame());
        }
        return blocks;
    };
    const auto varied = run(0.1f, 0.3f, 0);
    EXPECT_TRUE(varied == run(0.1f, 0.3f, 0)) << "no clock, no generator: the same every time";
    std::set<int> peaks;
    for (std::size_t f = 0; f < varied.size(); f += 3) peaks.insert(peak(varied[f]));
    EXPECT_GE(peaks.size(), 6u) << "eight starts, hardly two alike";
    const auto plain = run(0, 0, 0);
    for (std::size_t f = 3; f < plain.size(); f += 3) EXPECT_TRUE(plain[f] == plain[0]);
    // With width the two sides differ even in the centre.
    const auto wide = run(0, 0, 18);
    int differ = 0;
    for (std::size_t f = 0; f < wide.size(); f += 3) differ += level(wide[f], 0) != level(wide[f], 1) ? 1 : 0;
    EXPECT_GE(differ, 6);
}

}  // namespace
}  // namespace ombrast::platform
