// The generated music: every track reads as a pattern, loops in whole bars
// without a step or a gap at the join at any intensity, and the game's theme
// has a voice on every layer, the fourth only for the endless game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sound/mixer.hpp"
#include "platform/sound/music_pattern.hpp"
#include "platform/sound/sequencer.hpp"
#include "platform/sound/sound_rate.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using platform::MusicPattern;

MusicPattern track(const std::string& name) {
    std::string error;
    const auto p = platform::load_pattern((testing::generated_data_dir() / "Music" / (name + ".txt")).string(), error);
    EXPECT_TRUE(p) << name << ": " << error;
    return p ? *p : MusicPattern{};
}

double rms(const std::vector<float>& s, std::size_t first, std::size_t count) {
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) sum += double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1];
    return std::sqrt(sum / (2.0 * static_cast<double>(count)));
}

TEST(GameMusic, EveryTrackLoopsInWholeBarsWithoutAJoinToHear) {
    for (const char* name : {"menu", "waves", "boss"}) {
        const MusicPattern p = track(name);
        ASSERT_FALSE(p.voices.empty()) << name;
        EXPECT_EQ(p.loop_steps() % p.steps_per_bar(), 0);
        // The samples of one pass (steps fall on whole samples, rounded down).
        const auto pass = static_cast<std::size_t>(std::int64_t{p.loop_steps()} * platform::sound_rate * 60 /
                                                   (p.tempo * p.steps_per_beat));
        for (int layer = 0; layer < platform::music_layers; ++layer) {
            SCOPED_TRACE(std::string(name) + " layer " + std::to_string(layer));
            platform::Sequencer s;
            s.start(&p, layer, 0);
            std::vector<float> out(2 * 2 * pass, 0.0f);
            for (std::size_t at = 0; at < out.size() / 2; at += 735) {
                s.render(out.data() + 2 * at, static_cast<int>(std::min<std::size_t>(735, out.size() / 2 - at)));
            }
            // Around the join no 50 ms is quieter than the quietest 50 ms
            // of the pass around it.
            const std::size_t w = 2205, join = pass;
            double quietest = 1e9, at_join = 1e9;
            for (std::size_t at = join / 2; at + w < 2 * pass; at += w / 4) {
                const bool near_join = at + w + 4410 > join && at < join + 4410;
                (near_join ? at_join : quietest) = std::min(near_join ? at_join : quietest, rms(out, at, w));
            }
            EXPECT_GE(at_join, 0.9 * quietest) << "a gap at the join";
            // And no sample steps further than the largest step anywhere in the pass.
            float largest = 0, largest_at_join = 0;
            for (std::size_t i = join / 2 + 1; i < 2 * pass; ++i) {
                const float step = std::abs(out[2 * i] - out[2 * i - 2]);
                float& top = i + 200 >= join && i < join + 200 ? largest_at_join : largest;
                top = std::max(top, step);
            }
            EXPECT_LE(largest_at_join, largest) << "a click at the join";
            EXPECT_LT(*std::max_element(out.begin(), out.end()) * platform::music_bed, 0.7f) << "room for the effects";
        }
    }
}

TEST(GameMusic, TheGameThemeGrowsLayerByLayer) {
    const MusicPattern p = track("waves");
    int voices[platform::music_layers] = {};
    for (const platform::PatternVoice& v : p.voices) ++voices[v.layer];
    for (int layer = 0; layer < platform::music_layers; ++layer) EXPECT_GT(voices[layer], 0) << layer;
}

}  // namespace
}  // namespace ombrast
