#pragma once
// The music of the game: which track plays, at what intensity, and how one
// gives way to the next. A change waits for the bar line of the track that
// plays and crosses over in a quarter of a second; an intensity change comes
// in at a bar line too (sequencer.hpp). A stinger (the phrase at a game's
// end) makes the music yield: it fades out in a tenth of a second and stays
// out while the phrase plays, then the track asked for begins anew.
//
// Output only: the game says which track it wants, nothing comes back.

#include <array>
#include <optional>
#include <vector>

#include "platform/sound/music_pattern.hpp"
#include "platform/sound/sequencer.hpp"
#include "platform/sound/sound_rate.hpp"

namespace ombrast::platform {

constexpr int music_crossfade = sound_rate / 4;  // samples
constexpr int music_yield_fade = sound_rate / 10;

class MusicPlayer {
public:
    // tracks[i]: track i; nothing: that track is silent.
    explicit MusicPlayer(std::vector<std::optional<MusicPattern>> tracks);

    // The track (-1: none) and intensity (0..3) the game is in now.
    void request(int track, int layer);
    // Out for the given samples, starting now.
    void yield(int samples);
    // The track heard or coming in (-1: none).
    int track() const { return track_; }
    // Adds n stereo samples, full scale 1.0.
    void render(float* stereo, int n);

private:
    void change();

    std::vector<std::optional<MusicPattern>> tracks_;
    std::array<Sequencer, 2> players_{};
    int current_ = 0;                 // index of the one playing; the other fades out
    int track_ = -1, layer_ = 0;      // what plays
    int wanted_ = -1, wanted_layer_ = 0;
    std::int64_t quiet_ = 0;          // samples left of a yield
};

}  // namespace ombrast::platform
