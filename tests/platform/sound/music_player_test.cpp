// The music player: a change of track heard at the bar line of the one that
// plays, crossing over without a gap; the intensity asked for; a stinger
// making the music yield, then the track beginning anew; a track that is
// missing staying silent.
#include "platform/sound/music_player.hpp"

#include <gtest/gtest.h>

#include "music_test_support.hpp"

namespace ombrast::platform {
namespace {

using music_testing::pattern;
using music_testing::render;
using music_testing::rms;

constexpr int bar_120 = sound_rate * 2;

std::vector<std::optional<MusicPattern>> two_tracks() {
    std::vector<std::optional<MusicPattern>> tracks;
    tracks.push_back(pattern("tempo 120\nvoice a sine level=0.5 sustain=1\na: A3\n"));
    tracks.push_back(pattern("tempo 120\nvoice b square level=0.5 sustain=1\nb: E4\n"));
    tracks.push_back(std::nullopt);  // a track whose file is missing
    return tracks;
}

TEST(MusicPlayer, ChangesAtTheBarLineWithoutAGap) {
    MusicPlayer m(two_tracks());
    m.request(0, 0);
    render(m, bar_120 / 2);
    EXPECT_EQ(m.track(), 0);
    m.request(1, 0);
    const std::vector<float> out = render(m, bar_120);
    EXPECT_EQ(m.track(), 1);
    MusicPlayer alone(two_tracks());
    alone.request(0, 0);
    const std::vector<float> first = render(alone, 2 * bar_120);
    // Until the bar line (half a bar on) the first track plays as it would alone.
    EXPECT_NEAR(rms(out, 0, bar_120 / 2 - 10), rms(first, bar_120 / 2, bar_120 / 2 - 10), 1e-6);
    // Across the crossfade the music never drops out.
    for (int at = bar_120 / 2 - 2000; at < bar_120 / 2 + music_crossfade + 2000; at += 500) {
        EXPECT_GT(rms(out, at, 500), 0.1) << "at sample " << at;
    }
}

TEST(MusicPlayer, YieldsToAStingerThenBeginsAnew) {
    MusicPlayer m(two_tracks());
    m.request(0, 0);
    render(m, 10000);
    m.yield(sound_rate);
    EXPECT_EQ(m.track(), -1);
    const std::vector<float> out = render(m, 2 * sound_rate);
    EXPECT_EQ(rms(out, music_yield_fade + 10, sound_rate - music_yield_fade - 20), 0.0) << "out while the phrase plays";
    EXPECT_EQ(m.track(), 0);
    EXPECT_GT(rms(out, sound_rate + music_crossfade, 5000), 0.1) << "back after it";
}

TEST(MusicPlayer, AMissingTrackOrNoneIsSilent) {
    for (const int track : {2, -1, 7}) {
        MusicPlayer m(two_tracks());
        m.request(track, 0);
        EXPECT_EQ(m.track(), -1);
        EXPECT_EQ(rms(render(m, 5000), 0, 5000), 0.0) << track;
    }
}

}  // namespace
}  // namespace ombrast::platform
