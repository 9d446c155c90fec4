// The sequencer: steps on exact samples so bars never drift, a loop whose
// join a test cannot find, layers that come in only at a bar line, and a
// fade that stops the track.
#include "platform/sound/sequencer.hpp"

#include <gtest/gtest.h>

#include "music_test_support.hpp"
#include "platform/sound/sound_rate.hpp"

namespace ombrast::platform {
namespace {

using music_testing::largest_jump;
using music_testing::pattern;
using music_testing::render;
using music_testing::rms;

constexpr int bar_120 = sound_rate * 2;  // a 4/4 bar at 120 beats a minute, samples

TEST(Sequencer, ABarAt120IsTwoSecondsToTheSample) {
    // 120 bpm, 4 steps a beat: a step is 5512.5 samples; a note at the start of each bar.
    const MusicPattern p = pattern("tempo 120\nvoice k triangle attack=1 decay=5 sustain=0 release=1\nk: A4 .\n");
    Sequencer s;
    s.start(&p, 0, 0);
    EXPECT_EQ(s.samples_to_bar(), 0);
    const std::vector<float> out = render(s, 3 * bar_120);
    EXPECT_EQ(s.samples_to_bar(), 0) << "three whole bars";
    for (int bar = 1; bar < 3; ++bar) {
        EXPECT_LT(rms(out, bar * bar_120 - 2000, 2000), 1e-4) << "silent before bar " << bar;
        EXPECT_GT(rms(out, bar * bar_120, 200), 0.05) << "the note at bar " << bar;
    }
    Sequencer t;
    t.start(&p, 0, 0);
    render(t, 1000);
    EXPECT_EQ(t.samples_to_bar(), bar_120 - 1000);
}

TEST(Sequencer, TheLoopJoinsWithoutAStepOrAGap) {
    // A pad held through the bar and a bass that plays across the join.
    const MusicPattern p = pattern(
        "tempo 120\n"
        "voice pad triangle level=0.3 attack=50 decay=300 sustain=0.7 release=200\n"
        "voice bass sine level=0.4 attack=5 decay=200 sustain=0.5 release=50\n"
        "pad: A3 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - -\n"
        "bass: A1 - - - A2 - - - A1 - - - E2 - - - | C2 - - - C3 - - - G1 - - - A1 - - -\n");
    Sequencer s;
    s.start(&p, 0, 0);
    const std::vector<float> out = render(s, 5 * bar_120);
    const int seam = 2 * bar_120;  // the first loop ends, the second begins
    const double elsewhere = std::max(largest_jump(out, bar_120 / 2, seam - bar_120 / 2 - 500),
                                      largest_jump(out, seam + 500, 2 * bar_120));
    EXPECT_LE(largest_jump(out, seam - 500, 1000), elsewhere) << "no click at the join";
    // No dip: the pad, held through the pass, begins again at the join and
    // rises from where it is (the bass alone, in a pattern of its own, shows
    // what the pad adds).
    const MusicPattern bass_only = pattern(
        "tempo 120\nvoice bass sine level=0.4 attack=5 decay=200 sustain=0.5 release=50\n"
        "bass: A1 - - - A2 - - - A1 - - - E2 - - - | C2 - - - C3 - - - G1 - - - A1 - - -\n");
    Sequencer b;
    b.start(&bass_only, 0, 0);
    const std::vector<float> bass = render(b, 5 * bar_120);
    std::vector<float> pad(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) pad[i] = out[i] - bass[i];
    const int ms20 = sound_rate / 50;
    EXPECT_GT(rms(pad, seam - ms20, ms20), 0.1);
    EXPECT_GE(rms(pad, seam, ms20), rms(pad, seam - ms20, ms20)) << "no gap after it";
    // The second pass sounds as the first one after its start.
    EXPECT_NEAR(rms(out, seam + bar_120, bar_120), rms(out, bar_120, bar_120), 0.01);
}

TEST(Sequencer, ALayerComesInAtTheNextBarLine) {
    const MusicPattern p = pattern(
        "tempo 120\nvoice low sine level=0.2 sustain=1\nvoice high square level=0.3 layer=2 sustain=1\n"
        "low: A2\nhigh: A5\n");
    Sequencer s;
    s.start(&p, 1, 0);
    const std::vector<float> quiet = render(s, bar_120 / 2);
    s.set_layer(2);
    const std::vector<float> later = render(s, 2 * bar_120);
    const double low_only = rms(quiet, bar_120 / 4, bar_120 / 4);
    EXPECT_NEAR(rms(later, 0, bar_120 / 2 - 100), low_only, 0.01) << "the rest of the bar as it was";
    EXPECT_GT(rms(later, bar_120, bar_120 / 2), low_only * 1.5) << "the layer is in after the bar line";
}

TEST(Sequencer, AFadeOutStopsIt) {
    const MusicPattern p = pattern("voice a sine sustain=1\na: A3\n");
    Sequencer s;
    s.start(&p, 0, 0);
    render(s, 10000);
    s.fade_out(4410);
    const std::vector<float> out = render(s, 10000);
    EXPECT_GT(rms(out, 0, 1000), rms(out, 3000, 1000)) << "falling";
    EXPECT_FALSE(s.playing());
    EXPECT_EQ(rms(out, 4500, 5000), 0.0);
}

}  // namespace
}  // namespace ombrast::platform
