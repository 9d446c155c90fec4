#include "platform/facade/sound.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/wav_file.hpp"

namespace ombrast::platform {
namespace {

constexpr int block_bytes = 2 * samples_per_frame * 2;  // stereo, 16 bits
// The queue is refilled with this many silent frames whenever it ran dry, so a
// late frame does not cut the sound; past the upper mark a frame is left out,
// so a sound card clock running slower than the game's never piles up delay.
constexpr Uint32 refill_frames = 2;
constexpr Uint32 most_queued_frames = 6;

// ALSA prints its own complaints on stderr when the machine has no sound card,
// but no card only means a silent game. Its error handler is replaced before
// SDL looks for a card; the library stays loaded (the returned handle) until
// the audio is closed, so SDL finds it with the quiet handler in place.
void alsa_silent(const char*, int, const char*, int, const char*, ...) {}

void* quiet_alsa() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(alsa_silent);
    return library;
}

// An effect's samples; a file that is there but cannot play is named once, so
// the player knows why his dropped-in sound is silent. A missing one says nothing.
std::vector<std::int16_t> load_effect(const std::string& path) {
    std::string why;
    std::vector<std::int16_t> samples = load_wav(path, &why);
    if (!why.empty()) std::fprintf(stderr, "ombrast: %s: %s; it is left out\n", path.c_str(), why.c_str());
    return samples;
}

void put_le(std::FILE* f, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
}

// The 44-byte header of a 16-bit stereo PCM WAV holding data_bytes of samples.
void write_header(std::FILE* f, std::uint32_t data_bytes) {
    std::fwrite("RIFF", 1, 4, f);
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

std::unique_ptr<Sound> Sound::open(const SoundOptions& options, const std::vector<EffectFile>& files,
                                   std::string& error) {
    std::vector<Effect> effects;
    effects.reserve(files.size());
    for (const EffectFile& f : files) effects.push_back(Effect{load_effect(f.path), f.gain, f.min_gap_frames});
    std::unique_ptr<Sound> sound(new Sound(std::move(effects), options.muted));
    if (!options.record_path.empty() && !sound->open_recording(options.record_path, error)) return nullptr;
    if (options.device) sound->open_device();
    return sound;
}

Sound::~Sound() {
    std::string ignored;
    close(ignored);
}

bool Sound::open_device() {
    // No sound card is no fault: the game is silent then, and says nothing.
    alsa_ = quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio_subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sound_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // fed by SDL_QueueAudio once per frame
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to whatever the card takes
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool Sound::open_recording(const std::string& path, std::string& error) {
    recording_ = std::fopen(path.c_str(), "wb");
    if (recording_ == nullptr) {
        error = path + ": cannot create the sound recording: " + std::strerror(errno);
        return false;
    }
    recording_path_ = path;
    write_header(recording_, 0);  // sizes are filled in on close
    return true;
}

void Sound::end_frame() {
    if (device_ == 0 && recording_ == nullptr) return;  // nobody listens: nothing to mix
    const Mixer::Block& block = mixer_.mix_frame();
    if (device_ != 0) queue(block);
    if (recording_ != nullptr) record(block);
}

void Sound::queue(const Mixer::Block& block) {
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > most_queued_frames * block_bytes) return;
    if (queued == 0) {
        static const Mixer::Block silence{};
        for (Uint32 i = 0; i < refill_frames; ++i) SDL_QueueAudio(device_, silence.data(), block_bytes);
    }
    SDL_QueueAudio(device_, block.data(), block_bytes);
}

void Sound::record(const Mixer::Block& block) {
    unsigned char bytes[block_bytes];
    for (std::size_t i = 0; i < block.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(block[i]);
        bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (std::fwrite(bytes, 1, block_bytes, recording_) != block_bytes) recording_failed_ = true;
    recorded_bytes_ += block_bytes;
}

bool Sound::close(std::string& error) {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (audio_subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_ = false;
    }
    if (alsa_ != nullptr) {
        dlclose(alsa_);
        alsa_ = nullptr;
    }
    if (recording_ == nullptr) return true;
    // A WAV holds at most 4 GiB of data; a longer recording keeps its samples
    // but its header says the largest size it can.
    const auto data_bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(recorded_bytes_, 0xffffffffu - 36));
    bool ok = !recording_failed_ && std::fseek(recording_, 0, SEEK_SET) == 0;
    if (ok) write_header(recording_, data_bytes);
    ok = ok && std::fflush(recording_) == 0 && std::ferror(recording_) == 0;
    ok = std::fclose(recording_) == 0 && ok;
    recording_ = nullptr;
    if (!ok) {
        error = recording_path_ + ": writing the sound recording failed";
        return false;
    }
    return true;
}

}  // namespace ombrast::platform
