#pragma once
// Plays one music pattern (music_pattern.hpp) as stereo floats at sound_rate,
// adding into a buffer. A track is synthesised as it plays: a handful of
// oscillators with envelopes, so the music costs a few microseconds a frame
// and no memory beyond its pattern. The loop is seamless by construction:
// the step count runs on past the end of the pattern, and every voice keeps
// its phase and level across the join, so the join is just another step.
//
// Steps fall on exact samples: step k begins at sample floor(k * L), L =
// sound_rate * 60 / (tempo * steps a beat), in integers, so a track never
// drifts from its bars. Nothing allocates once started.

#include <array>
#include <cstdint>

#include "platform/sound/music_pattern.hpp"

namespace ombrast::platform {

class Sequencer {
public:
    // Plays pattern from its first step at the given intensity (0..3), at
    // gain 0 rising to 1 over fade_in samples (0: at once). The pattern must
    // outlive the playing.
    void start(const MusicPattern* pattern, int layer, int fade_in);
    void stop() { pattern_ = nullptr; }
    bool playing() const { return pattern_ != nullptr; }
    // From the next bar line on, the voices of layers above this fall silent
    // and those up to it sound, each fading over half a second.
    void set_layer(int layer) { next_layer_ = layer; }
    // The gain falls to 0 over the given samples; at 0 the sequencer stops.
    void fade_out(int samples);
    // Samples until the next bar line (0: right at one).
    std::int64_t samples_to_bar() const;
    // Adds n stereo samples (left, right interleaved, full scale 1.0).
    void render(float* stereo, int n);

private:
    struct Voice {
        float phase = 0;       // 0..1
        float step = 0;        // phase per sample
        float level = 0;       // envelope
        float attack = 0;      // level per sample while rising
        float decay = 0;       // factor towards sustain per sample
        float release = 0;     // factor per sample after a release
        int stage = 0;         // 0 silent, 1 attack, 2 decay, 3 release
        float low = 0, low2 = 0, band = 0;  // filter states
        float kick = 0;        // pitch drop of a kick, falls to 0
        float gain = 0, target = 0;  // the layer's fade
        std::uint32_t noise = 1;
    };

    std::int64_t step_start(std::int64_t step) const;
    void begin_step();
    void note_on(int index, int note);
    void render_voice(int index, float* stereo, int n);

    const MusicPattern* pattern_ = nullptr;
    std::array<Voice, max_pattern_voices> voices_{};
    std::int64_t sample_ = 0;     // samples played
    std::int64_t next_step_ = 0;  // the step that begins at step_start(next_step_)
    int layer_ = 0, next_layer_ = 0;
    float gain_ = 1, gain_step_ = 0;  // the track's fade, per sample
};

}  // namespace ombrast::platform
