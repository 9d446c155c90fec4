// The generated sounds: one file per sound of the game, in the format the
// mixer takes, short, with headroom, no click at either end, no DC, and no
// two alike; the player's ball and the beamer's apart by ear, and the start
// of a game softer than the boss's arrival.
#include <gtest/gtest.h>

#include <algorithm>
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


TEST(GameSounds, NoSoundCarriesDC) {
    for (int i = 0; i < sound_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        const testing::Wav w = load(s);
        double sum = 0;
        for (std::int16_t v : w.samples) sum += v;
        EXPECT_LT(std::abs(sum / static_cast<double>(w.samples.size()) / 32768.0), 0.002) << sound_name(s);
    }
}

// Zero crossings a second over a stretch: a rough pitch.
double crossings(const testing::Wav& w, double from, double to) {
    const auto first = static_cast<std::size_t>(from * static_cast<double>(w.frames()));
    const auto last = static_cast<std::size_t>(to * static_cast<double>(w.frames()));
    int n = 0;
    for (std::size_t i = first + 1; i < last; ++i) n += (w.samples[i - 1] < 0) != (w.samples[i] < 0) ? 1 : 0;
    return n * 44100.0 / static_cast<double>(last - first);
}

TEST(GameSounds, ThePlayersBallRisesTheBeamersFalls) {
    const testing::Wav mine = load(Sound::BallCreate), beamer = load(Sound::GreenBall);
    EXPECT_GT(crossings(mine, 0.6, 0.9), 1.5 * crossings(mine, 0.05, 0.35));
    EXPECT_LT(crossings(beamer, 0.6, 0.9), 0.7 * crossings(beamer, 0.05, 0.35));
}

// The loudest 100 ms of a sound, as RMS.
double loudest(const testing::Wav& w) {
    double top = 0;
    for (std::size_t at = 0; at + 4410 <= w.frames(); at += 441) top = std::max(top, testing::rms(w, at, 4410));
    return top;
}

TEST(GameSounds, AGameStartsSofterThanTheBossArrives) {
    EXPECT_LT(loudest(load(Sound::GameStart)), 0.8 * loudest(load(Sound::BossArrive)));
    const testing::Wav start = load(Sound::GameStart);
    EXPECT_LT(testing::peak(start, 0, 2000), 100) << "it waits for the click that chose the tile to pass";
}

}  // namespace
}  // namespace ombrast
