/*
 * Decodes effect and music files for the mixer, then sends each mixed frame to the sound card and
 * to a WAV recording. open loads the effects, starts the recording and takes over the card;
 * load_music hands over the tracks separately. end_frame mixes one block and gives that same block
 * to whichever outputs exist. The recording starts with zero sizes in its header, and close,
 * called directly or by the destructor, goes back to write the real ones.
 */
#include "platform/facade/sound.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/printable.hpp"
#include "platform/sound/wav_file.hpp"

namespace ombrast::platform {
namespace {

constexpr int block_bytes = 2 * samples_per_frame * 2;  // stereo, 16 bits
// An effect's samples; a file that is there but cannot play is named once, so
// the player knows why his dropped-in sound is silent. A missing one says nothing.
// Each effect's decoded samples count against budget (bytes left).
std::vector<std::int16_t> load_effect(const std::string& path, std::uint64_t& budget) {
    std::string why;
    std::vector<std::int16_t> samples = load_wav(path, &why, budget);
    if (!why.empty()) std::fprintf(stderr, "ombrast: %s: %s; it is left out\n", printable(path).c_str(), why.c_str());
    // The min stops the unsigned budget at 0 instead of letting it wrap to a huge allowance. With
    // 1000 bytes left, 300 samples take 600 and leave 400.
    budget -= std::min<std::uint64_t>(budget, samples.size() * sizeof(std::int16_t));
    return samples;
}

std::optional<MusicPattern> load_track(const std::string& path) {
    std::string why;
    std::optional<MusicPattern> pattern = load_pattern(path, why);
    if (!why.empty()) std::fprintf(stderr, "ombrast: %s: %s; it is left out\n", path.c_str(), why.c_str());
    return pattern;
}

// Turns a percentage into a gain: 50 becomes 0.5, then 0.25.
float heard(int percent) {
    const float f = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    return f * f;
}

// Lowest byte first on any host: 0x0102 in two bytes goes out as 02 01. A failed write shows only
// in the stream's error flag, which close checks.
void put_le(std::FILE* f, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
}

// The 44-byte header of a 16-bit stereo PCM WAV holding data_bytes of samples.
void write_header(std::FILE* f, std::uint32_t data_bytes) {
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put_le(f, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);
    put_le(f, 1, 2);  // PCM
    put_le(f, 2, 2);  // stereo
    put_le(f, sound_rate, 4);
    put_le(f, sound_rate * 4, 4);
    put_le(f, 4, 2);
    put_le(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    put_le(f, data_bytes, 4);
}

}  // namespace

Sound::Sound(std::vector<Effect> effects, bool muted) : mixer_(std::move(effects)) { mixer_.set_muted(muted); }

void Sound::load_music(const std::vector<std::string>& paths) {
    std::vector<std::optional<MusicPattern>> music;
    // A track that fails to load still takes its place, so later tracks keep their numbers.
    for (const std::string& path : paths) music.push_back(load_track(path));
    mixer_.set_music(std::move(music));
}

void Sound::set_music_volume(int percent) {
    music_volume_ = std::clamp(percent, 0, 100);
    mixer_.set_music_volume(heard(music_volume_));
}

void Sound::set_effects_volume(int percent) {
    effects_volume_ = std::clamp(percent, 0, 100);
    mixer_.set_effects_volume(heard(effects_volume_));
}

std::unique_ptr<Sound> Sound::open(const SoundOptions& options, const std::vector<EffectFile>& files,
                                   std::unique_ptr<SoundCard> card, std::string& error) {
    std::vector<Effect> effects;
    effects.reserve(files.size());
    std::uint64_t budget = options.max_decoded_bytes;
    for (const EffectFile& f : files) {
        // Files draw on one budget in list order, and a silent effect still keeps its index.
        effects.push_back(Effect{load_effect(f.path, budget), f.gain, f.min_gap_frames, f.pitch_spread, f.level_spread,
                                 f.width_samples});
    }
    std::unique_ptr<Sound> sound(new Sound(std::move(effects), options.muted));
    // A limit below one block becomes 0, so nothing but the header is recorded.
    sound->max_recorded_bytes_ = options.max_recorded_bytes / block_bytes * block_bytes;
    if (!options.record_path.empty() && !sound->open_recording(options.record_path, error)) return nullptr;
    sound->card_ = std::move(card);
    return sound;
}

Sound::~Sound() {
    std::string ignored;
    close(ignored);
}

bool Sound::open_recording(const std::string& path, std::string& error) {
    recording_ = std::fopen(path.c_str(), "wb");
    if (recording_ == nullptr) {
        error = printable(path) + ": cannot create the sound recording: " + std::strerror(errno);
        return false;
    }
    recording_path_ = path;
    write_header(recording_, 0);  // sizes are filled in on close
    return true;
}

void Sound::end_frame() {
    if (card_ == nullptr && recording_ == nullptr) return;  // nobody listens: nothing to mix
    const Mixer::Block& block = mixer_.mix_frame();
    if (card_ != nullptr) card_->play(block);
    if (recording_ != nullptr) record(block);
}

void Sound::record(const Mixer::Block& block) {
    unsigned char bytes[block_bytes];
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Unsigned, so the bytes are those of the two's complement pattern: -2 is 0xfffe, written
        // fe ff.
        const auto v = static_cast<std::uint16_t>(block[i]);
        bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (recording_full_) return;
    if (recorded_bytes_ + block_bytes > max_recorded_bytes_) {
        // The samples so far stay a valid WAV of whole frames; the game goes on.
        recording_full_ = true;
        std::fprintf(stderr, "ombrast: %s: the sound recording is full (a WAV holds 4 GiB); it ends here\n",
                     printable(recording_path_).c_str());
        return;
    }
    // A failed write is only remembered here; close reports it and then leaves the header's sizes
    // at zero.
    if (std::fwrite(bytes, 1, block_bytes, recording_) != block_bytes) recording_failed_ = true;
    recorded_bytes_ += block_bytes;
}

bool Sound::close(std::string& error) {
    card_.reset();
    if (recording_ == nullptr) return true;
    // The recording stopped before it passed what a WAV's header can say.
    const auto data_bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(recorded_bytes_, 0xffffffffu - 36));
    // fseek keeps the stream's error flag, which rewind would clear before the ferror check below.
    bool ok = !recording_failed_ && std::fseek(recording_, 0, SEEK_SET) == 0;
    if (ok) write_header(recording_, data_bytes);
    ok = ok && std::fflush(recording_) == 0 && std::ferror(recording_) == 0;
    // fclose stands first so that the file is closed even after an earlier failure.
    ok = std::fclose(recording_) == 0 && ok;
    // Makes a second close, such as the destructor's, return early with true.
    recording_ = nullptr;
    if (!ok) {
        error = printable(recording_path_) + ": writing the sound recording failed";
        return false;
    }
    return true;
}

}  // namespace ombrast::platform
