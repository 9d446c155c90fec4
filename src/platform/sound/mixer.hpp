#pragma once
// The sound mixer: effects loaded once as mono 16-bit samples at 44100 Hz,
// started by id with a pan position, mixed into stereo blocks of 1/60 s. The
// same blocks go to the sound card and to a recording, so a recording sounds
// exactly like the game did. No SDL here; sound.hpp feeds it and plays it.
//
// Rules of the mix: a limited number of voices (the oldest is cut when all are
// busy); an effect started several times in one frame is one voice, a little
// louder; an effect can be given a shortest gap between two starts, so a
// weapon firing every frame does not buzz; a limiter keeps every sample below
// full scale.

#include <array>
#include <cstdint>
#include <vector>

namespace ombrast::platform {

constexpr int sound_rate = 44100;        // samples per second and channel
constexpr int samples_per_frame = 735;   // 44100 / 60: one frame of the game
constexpr int mixer_voices = 32;
constexpr double mix_ceiling = 0.9;      // of full scale; the limiter holds every sample below it

struct Effect {
    std::vector<std::int16_t> samples;  // mono, 44100 Hz; empty: silent
    float gain = 1.0f;
    int min_gap_frames = 0;             // frames from one start to the next that is heard
};

class Mixer {
public:
    // Stereo, interleaved left then right.
    using Block = std::array<std::int16_t, 2 * samples_per_frame>;

    explicit Mixer(std::vector<Effect> effects);

    // Starts an effect this frame. x: arena pixels 0..1023 (left to right);
    // times: how often the game started it in this frame (at least 1).
    void start(int effect, int x, int times);
    // Mixes the next 1/60 s; the voices move on even while muted.
    const Block& mix_frame();
    void set_muted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    void set_volume(float volume) { volume_ = volume; }
    int busy_voices() const;

private:
    struct Voice {
        int effect = -1;        // -1: free
        std::size_t pos = 0;    // next sample
        float left = 0, right = 0;
    };

    std::vector<Effect> effects_;
    std::vector<std::int64_t> last_start_;  // frame of each effect's last heard start
    std::array<Voice, mixer_voices> voices_{};
    std::array<float, 2 * samples_per_frame> sum_{};
    Block block_{};
    std::int64_t frame_ = 0;
    float limiter_gain_ = 1.0f;
    float volume_ = 0.7f;
    bool muted_ = false;
};

}  // namespace ombrast::platform
