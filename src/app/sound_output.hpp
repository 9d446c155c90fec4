#pragma once
// Between the game and the speakers: after each frame the sounds the game
// recorded are started in the mixer, the music follows the state the game is
// in, and 1/60 s is played (and recorded with --audio-out). M switches the
// sound off and on in the menu and while playing. Nothing here feeds back
// into the game: the music is chosen from the game's state, read only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/input.hpp"
#include "platform/facade/sound.hpp"
#include "state/game.hpp"

namespace ombrast {

namespace scan_sound {
constexpr int m = 50;  // the M key toggles the sound
}

struct SoundSettings {
    bool device = true;  // play on the sound card
    bool muted = false;
    std::string record_path;
    // Percent, 0..100, given for the run (the command line); none: the
    // player's settings, followed as the options screen changes them.
    std::optional<int> music_volume{};
    std::optional<int> effects_volume{};
};

// The music's tracks, named as their files Music/NAME.txt.
enum class MusicTrack : int { None = -1, Menu = 0, Waves = 1, Boss = 2 };
constexpr int music_track_count = 3;
std::string_view music_track_name(MusicTrack track);

// What the music plays in a state of the game: the menu theme in the menu,
// the help and the table looked at from the menu; the game's theme while
// waves run, one layer more every ten waves and, in the endless game, every
// four, up to a fourth that only the endless game reaches; the boss's theme
// from its arrival to the end of the fight, growing with its phases; after a
// game (end) the music yields to the phrase of its end, then the menu theme
// comes back for the table.
enum class MusicState { Menu, Waves, Boss, Endless, End };
struct MusicCue {
    MusicState state = MusicState::Menu;
    MusicTrack track = MusicTrack::Menu;
    int layer = 0;  // 0..3
};
MusicCue music_cue(const Game& game);
constexpr int stinger_frames = 150;  // the music stays out while a game's last phrase plays

// How loud each sound sits in the mix and how often it may start, frames.
struct SoundMix {
    float gain;
    int min_gap_frames;
    float pitch_spread = 0;  // a frequent sound varies from start to start (platform::Effect)
    float level_spread = 0;
};
SoundMix sound_mix(Sound sound);

class SoundOutput {
public:
    // Loads every effect from Sounds/ of the player's files or else of the
    // game's data directory. False, with
    // the reason in error, only when the recording cannot be created.
    bool open(const Game& game, const SoundSettings& settings, std::string& error);
    // After a frame: M in the frame's input (released), then the frame's
    // sounds and those of a run watched in it.
    void after_frame(const Game& game, const platform::InputFrame& input, const SoundEvents& watched = {});
    bool muted() const { return sound_ && sound_->muted(); }
    // Percent, 0..100; both silent while muted.
    void set_music_volume(int percent) {
        if (sound_) sound_->set_music_volume(percent);
    }
    void set_effects_volume(int percent) {
        if (sound_) sound_->set_effects_volume(percent);
    }
    bool close(std::string& error);

private:
    std::unique_ptr<platform::Sound> sound_;
    bool m_was_down_ = false;
    MusicState music_state_ = MusicState::Menu;
    std::optional<int> fixed_music_volume_, fixed_effects_volume_;  // given for the run
};

}  // namespace ombrast
