#include "platform/sdl/sound_card.hpp"

#include <SDL.h>
#include <dlfcn.h>

namespace ombrast::platform::sdl {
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

class QueuedSoundCard : public SoundCard {
public:
    QueuedSoundCard() = default;
    ~QueuedSoundCard() override;
    QueuedSoundCard(const QueuedSoundCard&) = delete;
    QueuedSoundCard& operator=(const QueuedSoundCard&) = delete;

    bool open();
    void play(const Mixer::Block& block) override;

private:
    std::uint32_t device_ = 0;   // SDL audio device id; 0: none
    bool audio_subsystem_ = false;
    void* alsa_ = nullptr;       // ALSA, held with its messages silenced while SDL may use it
};

bool QueuedSoundCard::open() {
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

QueuedSoundCard::~QueuedSoundCard() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (alsa_ != nullptr) dlclose(alsa_);
}

void QueuedSoundCard::play(const Mixer::Block& block) {
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > most_queued_frames * block_bytes) return;
    if (queued == 0) {
        static const Mixer::Block silence{};
        for (Uint32 i = 0; i < refill_frames; ++i) SDL_QueueAudio(device_, silence.data(), block_bytes);
    }
    SDL_QueueAudio(device_, block.data(), block_bytes);
}

}  // namespace

std::unique_ptr<SoundCard> open_sound_card() {
    auto card = std::make_unique<QueuedSoundCard>();
    if (!card->open()) return nullptr;
    return card;
}

}  // namespace ombrast::platform::sdl
