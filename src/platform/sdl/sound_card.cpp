#include "platform/sdl/sound_card.hpp"

#include "platform/sdl/sound_queue.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ombrast::platform::sdl {
namespace {

constexpr int frame_bytes = 4;  // one stereo sample of 16 bits a channel
// The device's own buffer: 441 samples are 10 ms at 44 100 Hz.
constexpr int device_samples = 441;
using Resampled = std::array<std::int16_t, 2 * (samples_per_frame + QueueSteering::most_far_change)>;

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

// The latency of each block in whole milliseconds, counted without allocating.
class LatencyCounts {
public:
    void add(double ms) {
        ++counts_[static_cast<std::size_t>(std::clamp(ms, 0.0, static_cast<double>(counts_.size() - 1)))];
        ++total_;
        max_ = std::max(max_, ms);
    }
    int total() const { return total_; }
    double max() const { return max_; }
    // The millisecond below which the share p of the blocks lies.
    double below(double p) const {
        int seen = 0;
        for (std::size_t ms = 0; ms < counts_.size(); ++ms) {
            seen += counts_[ms];
            if (seen >= p * total_) return static_cast<double>(ms);
        }
        return static_cast<double>(counts_.size());
    }

private:
    std::array<int, 1000> counts_{};
    int total_ = 0;
    double max_ = 0;
};

class QueuedSoundCard : public SoundCard {
public:
    QueuedSoundCard() = default;
    ~QueuedSoundCard() override;
    QueuedSoundCard(const QueuedSoundCard&) = delete;
    QueuedSoundCard& operator=(const QueuedSoundCard&) = delete;

    bool open();
    void play(const Mixer::Block& block) override;
    SoundQueueFigures figures() const;

private:
    void count(Uint32 queued_bytes);
    QueueSteering steering_;
    Resampled resampled_{};
    LatencyCounts latency_;
    double device_ms_ = 0;       // the device's own buffer
    int underruns_ = 0;
    int far_off_blocks_ = 0;
    std::uint64_t queued_samples_ = 0;  // ever, silence included, less what was cleared
    std::uint64_t first_play_ = 0;      // performance counter at the first block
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
    want.samples = device_samples;
    want.callback = nullptr;  // fed by SDL_QueueAudio once per frame
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to whatever the card takes
    if (device_ == 0) return false;
    device_ms_ = have.freq > 0 ? 1000.0 * have.samples / have.freq : 0;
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
    count(queued);
    const BlockPlan plan = steering_.plan(queued / frame_bytes);
    if (steering_.far_off()) ++far_off_blocks_;
    if (plan.clear_queue) {
        SDL_ClearQueuedAudio(device_);
        queued_samples_ -= queued / frame_bytes;  // never taken by the card
    }
    if (plan.silence_first) {
        static const Mixer::Block silence{};
        SDL_QueueAudio(device_, silence.data(), samples_per_frame * frame_bytes);
        queued_samples_ += samples_per_frame;
    }
    if (plan.samples <= 0) return;
    resample_block(block, plan.samples, resampled_.data());
    SDL_QueueAudio(device_, resampled_.data(), static_cast<Uint32>(plan.samples * frame_bytes));
    queued_samples_ += static_cast<std::uint64_t>(plan.samples);
}

void QueuedSoundCard::count(Uint32 queued_bytes) {
    if (first_play_ == 0) first_play_ = SDL_GetPerformanceCounter();
    if (queued_bytes == 0 && latency_.total() > 0) ++underruns_;
    latency_.add(1000.0 * queued_bytes / (4.0 * sound_rate) + device_ms_);
}

SoundQueueFigures QueuedSoundCard::figures() const {
    SoundQueueFigures f{latency_.total(), latency_.below(0.5), latency_.below(0.99), latency_.max(), underruns_,
                        steering_.dropped_blocks(), steering_.stale_clears(), far_off_blocks_, 0};
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - first_play_) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    const double taken = static_cast<double>(queued_samples_) - SDL_GetQueuedAudioSize(device_) / frame_bytes;
    if (first_play_ != 0 && seconds > 1) f.card_clock = taken / seconds / sound_rate;
    return f;
}

}  // namespace

SoundQueueFigures sound_queue_figures(const SoundCard& card) {
    const auto* queued = dynamic_cast<const QueuedSoundCard*>(&card);
    return queued != nullptr ? queued->figures() : SoundQueueFigures{};
}

std::unique_ptr<SoundCard> open_sound_card() {
    auto card = std::make_unique<QueuedSoundCard>();
    if (!card->open()) return nullptr;
    return card;
}

}  // namespace ombrast::platform::sdl
