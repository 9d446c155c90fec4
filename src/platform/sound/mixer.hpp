#pragma once
// The sound mixer: effects loaded once as mono 16-bit samples at 44100 Hz,
// started by id with a pan position, and the music (music_player.hpp), mixed
// into stereo blocks of 1/60 s. The same blocks go to the sound card and to a
// recording, so a recording sounds exactly like the game did. No SDL here;
// sound.hpp feeds it and plays it.
//
// Rules of the mix: a limited number of voices (the oldest is cut when all are
// busy); an effect started several times in one frame is one voice, a little
// louder; an effect can be given a shortest gap between two starts, so a
// weapon firing every frame does not buzz; a frequent effect can vary a little
// in pitch and level from start to start, and any effect can be given a little
// width (it sits slightly off its place, the far side hearing it a fraction of
// a millisecond later); the variation comes from a count of the starts, never
// from the game's generator. Effects duck the music while they sound; the
// effects and the music have volumes of their own; a limiter keeps every
// sample below full scale.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sound/music_player.hpp"
#include "platform/sound/sound_rate.hpp"

namespace ombrast::platform {

constexpr int mixer_voices = 32;
constexpr double mix_ceiling = 0.9;      // of full scale; the limiter holds every sample below it
constexpr float music_bed = 0.45f;       // the music's full scale, of the mix's
constexpr float deepest_duck = 0.5f;     // the music's gain under the loudest effects

struct Effect {
    std::vector<std::int16_t> samples;  // mono, 44100 Hz; empty: silent
    float gain = 1.0f;
    int min_gap_frames = 0;             // frames from one start to the next that is heard
    float pitch_spread = 0;             // each start plays up to this ratio faster or slower (0.05: 5 %)
    float level_spread = 0;             // and up to this fraction softer
    int width_samples = 0;              // up to this many samples between the two sides; off its place by as much
};

class Mixer {
public:
    // Stereo, interleaved left then right.
    using Block = std::array<std::int16_t, 2 * samples_per_frame>;

    explicit Mixer(std::vector<Effect> effects, std::vector<std::optional<MusicPattern>> music = {});

    // Starts an effect this frame. x: arena pixels 0..1023 (left to right);
    // times: how often the game started it in this frame (at least 1).
    void start(int effect, int x, int times);
    // The tracks of the music; before the first frame (it allocates).
    void set_music(std::vector<std::optional<MusicPattern>> tracks) { music_ = MusicPlayer(std::move(tracks)); }
    // The music track (-1: none) and its intensity 0..3; see MusicPlayer.
    void play_music(int track, int layer) { music_.request(track, layer); }
    // The music yields for the given frames (a stinger plays).
    void yield_music(int frames) { music_.yield(frames * samples_per_frame); }
    int music_track() const { return music_.track(); }
    // Mixes the next 1/60 s; the voices and the music move on even while muted.
    const Block& mix_frame();
    void set_muted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    void set_volume(float volume) { volume_ = volume; }
    // 0..1 each, on top of the volume.
    void set_effects_volume(float v) { effects_volume_ = v; }
    void set_music_volume(float v) { music_volume_ = v; }
    // The music's gain under the effects now (1: not ducked).
    float duck() const { return duck_; }
    int busy_voices() const;

private:
    struct Voice {
        int effect = -1;         // -1: free
        std::uint64_t pos = 0;   // next sample, 32.32 fixed point
        std::uint64_t rate = 0;  // samples a sample, 32.32
        std::uint64_t delay_left = 0, delay_right = 0;  // 32.32
        float left = 0, right = 0;
    };

    void mix_effects();
    void mix_music();

    std::vector<Effect> effects_;
    std::vector<std::int64_t> last_start_;  // frame of each effect's last heard start
    std::array<Voice, mixer_voices> voices_{};
    std::array<float, 2 * samples_per_frame> sum_{};
    std::array<float, 2 * samples_per_frame> music_sum_{};
    Block block_{};
    MusicPlayer music_;
    std::int64_t frame_ = 0;
    std::uint32_t starts_ = 0;  // every start counts; the variation is drawn from it
    float limiter_gain_ = 1.0f;
    float volume_ = 0.85f;
    float effects_volume_ = 1.0f, music_volume_ = 1.0f;
    float duck_ = 1.0f;
    bool muted_ = false;
};

}  // namespace ombrast::platform
