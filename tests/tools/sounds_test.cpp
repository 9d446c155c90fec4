// The generated sounds: one file per sound of the game, in the format the
// mixer takes, short, with headroom, no click at either end, and no two alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "state/sound_events.hpp"
#include "test_support.hpp"
#include "wav_reader.hpp"

namespace ombrast {
namespace {

testing::Wav load(Sound s) {
    return testing::read_wav(testing::generated_data_dir() / "Sounds" / (std::string(sound_name(s)) + ".wav"));
}

// Sounds that can come many times a second stay very short.
bool frequent(Sound s) {
    return s == Sound::Laser || s == Sound::EnemyBall || s == Sound::BossShot || s == Sound::KeyTyped ||
           s == Sound::MenuSelect || s == Sound::BallStrike;
}

TEST(GameSounds, EverySoundIsAShortCleanMonoFile) {
    for (int i = 0; i < sound_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        SCOPED_TRACE(std::string(sound_name(s)));
        const testing::Wav w = load(s);
        ASSERT_TRUE(w.ok) << "missing or not 16-bit PCM";
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        const double seconds = static_cast<double>(w.frames()) / w.rate;
        EXPECT_GE(seconds, 0.02);
        EXPECT_LE(seconds, frequent(s) ? 0.125 : 2.5);
        const int top = testing::peak(w);
        EXPECT_GE(top, 32767 / 10) << "audible";
        EXPECT_LE(top, 32767 * 6 / 10) << "leaves headroom for the mix";
        EXPECT_LE(std::abs(static_cast<int>(w.samples.front())), 600) << "starts without a click";
        EXPECT_EQ(w.samples.back(), 0) << "fades out";
    }
}

TEST(GameSounds, NoTwoSoundsAlike) {
    std::set<std::string> contents;
    std::set<long> shapes;  // length and loudness together
    for (int i = 0; i < sound_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        const std::string file = std::string(sound_name(s)) + ".wav";
        contents.insert(testing::read_file(testing::generated_data_dir() / "Sounds" / file));
        const testing::Wav w = load(s);
        shapes.insert(static_cast<long>(w.frames()) * 100000 + std::lround(testing::rms(w, 0, w.frames())));
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(sound_count));
    EXPECT_EQ(shapes.size(), static_cast<std::size_t>(sound_count));
}

}  // namespace
}  // namespace ombrast
