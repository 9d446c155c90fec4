#pragma once
// Sound output: loads the effects from WAV files at start-up, then once per
// frame mixes 1/60 s (sound/mixer.hpp) and hands that block to the backend's
// sound card (backend.hpp) and, when asked, to a recording WAV file. Without a
// sound card (headless, SDL_AUDIODRIVER=dummy, a machine with no audio) it is
// silent and quiet about it; the recording is made all the same. A sound for
// the build's own backend is opened with open_sound
// (platform/backend_choice.hpp).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/facade/backend.hpp"
#include "platform/sound/mixer.hpp"

namespace ombrast::platform {

struct EffectFile {
    std::string path;        // a WAV file (sound/wav_file.hpp says which play); missing or unreadable: silent
    float gain = 1.0f;
    int min_gap_frames = 0;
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
    // Mixes the frame's sound and plays and records it.
    void end_frame();
    void set_muted(bool muted) { mixer_.set_muted(muted); }
    bool muted() const { return mixer_.muted(); }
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
};

}  // namespace ombrast::platform
