#pragma once
// Between the game and the speakers: after each frame the sounds the game
// recorded are started in the mixer and 1/60 s is played (and recorded with
// --audio-out). M switches the sound off and on in the menu and while playing.
// Nothing here feeds back into the game.

#include <memory>
#include <string>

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
};

// How loud each sound sits in the mix and how often it may start, frames.
struct SoundMix {
    float gain;
    int min_gap_frames;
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
    bool close(std::string& error);

private:
    std::unique_ptr<platform::Sound> sound_;
    bool m_was_down_ = false;
};

}  // namespace ombrast
