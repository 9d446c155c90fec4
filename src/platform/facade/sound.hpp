#pragma once
// Sound output: loads the effects from WAV files and the music from pattern
// files at start-up, then once per frame mixes 1/60 s (sound/mixer.hpp) and hands that block to the backend's
// sound card (backend.hpp) and, when asked, to a recording WAV file. Without a
// sound card (headless, SDL_AUDIODRIVER=dummy, a machine with no audio) it is
// silent and quiet about it; the recording is made all the same. A sound for
// the build's own backend is opened with open_sound
// (platform/backend_choice.hpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/facade/backend.hpp"
#include "platform/sound/mixer.hpp"

namespace ombrast::platform {

struct EffectFile {
    std::string path;        // a WAV file (sound/wav_file.hpp says which play); missing or unreadable: silent
    float gain = 1.0f;
    int min_gap_frames = 0;
    float pitch_spread = 0;  // see Effect
    float level_spread = 0;
    int width_samples = 0;
};

struct SoundOptions {
    bool device = true;       // play on the sound card; false headless
    bool muted = false;
    std::string record_path;  // write the mix to this WAV file; empty: none
    // The recording stops, with one line on stderr, before its samples would
    // pass this many bytes: a WAV's sizes are 32-bit, so 4 GiB less its header,
    // rounded down to whole frames of the game.
    std::uint64_t max_recorded_bytes = 0xffffffffu - 36;
    // Bytes all effects may take once decoded to the mixer's format; an effect
    // beyond it is left out and named (with their 16 MiB of samples each,
    // 8 kHz 8-bit files would otherwise grow elevenfold).
    std::uint64_t max_decoded_bytes = std::uint64_t{256} << 20;
};

class Sound {
public:
    // Plays on the card when there is one (nullptr: none). Null, with the
    // reason in error, only when the recording cannot be created.
    static std::unique_ptr<Sound> open(const SoundOptions& options, const std::vector<EffectFile>& effects,
                                       std::unique_ptr<SoundCard> card, std::string& error);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void start(int effect, int x, int times) { mixer_.start(effect, x, times); }
    // Loads the music's pattern files (sound/music_pattern.hpp), track i from
    // paths[i]; a missing file is a silent track, one that cannot play is
    // named on stderr. Before the first frame.
    void load_music(const std::vector<std::string>& paths);
    // Mixes the frame's sound and plays and records it.
    void end_frame();
    void set_muted(bool muted) { mixer_.set_muted(muted); }
    bool muted() const { return mixer_.muted(); }
    // Volumes in percent, 0..100 (clamped); heard as the square of the
    // fraction, so that half way sounds about half as loud. Mute silences both.
    void set_music_volume(int percent);
    void set_effects_volume(int percent);
    int music_volume() const { return music_volume_; }
    int effects_volume() const { return effects_volume_; }
    // The track the game is in (-1: none) and its intensity 0..3; the change
    // is heard at the next bar line.
    void play_music(int track, int layer) { mixer_.play_music(track, layer); }
    // The music yields for the given frames, at once: a stinger plays.
    void yield_music(int frames) { mixer_.yield_music(frames); }
    int music_track() const { return mixer_.music_track(); }
    bool has_device() const { return card_ != nullptr; }
    // Finishes the recording; false, with the reason in error, when writing it failed.
    bool close(std::string& error);

private:
    Sound(std::vector<Effect> effects, bool muted);
    bool open_recording(const std::string& path, std::string& error);
    void record(const Mixer::Block& block);

    Mixer mixer_;
    std::unique_ptr<SoundCard> card_;  // nullptr: none
    std::FILE* recording_ = nullptr;
    std::string recording_path_;
    std::uint64_t recorded_bytes_ = 0;
    std::uint64_t max_recorded_bytes_ = 0;  // whole frames
    bool recording_failed_ = false;
    bool recording_full_ = false;
    int music_volume_ = 100, effects_volume_ = 100;
};

}  // namespace ombrast::platform
