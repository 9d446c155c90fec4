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

// What the queue did, from the moment the card first takes sound: a sound
// server may take seconds to start a stream, and what is left out or
// cleared until then (the stale queue included) is counted apart, as is how
// long it took.
class QueueWatch {
public:
    // Before each block: the queue holds queued_samples, and held
    // queued_after right after the last one.
    void before_block(std::uint32_t queued_samples, std::uint32_t queued_after) {
        const double now = seconds_now();
        const bool taking = queued_samples < queued_after;
        if (first_block_s_ < 0) first_block_s_ = now;
        if (start_s_ < 0 && !taking) return;
        if (start_s_ < 0) {
            start_s_ = now;
            last_taken_s_ = now;
            taken_at_start_ = queued_ever_ - queued_samples;
            starting_ = true;
        }
        if (queued_samples == 0) ++underruns_;
        if (taking || queued_samples == 0) last_taken_s_ = now;
        longest_stall_s_ = std::max(longest_stall_s_, now - last_taken_s_);
    }
    // After it: what the steering did with it. The block is heard after what
    // the queue kept and the silence put before it, and the device's buffer.
    void after_block(const BlockPlan& plan, std::uint32_t queued_samples, const QueueSteering& steering,
                     double device_ms) {
        if (plan.clear_queue) queued_ever_ -= queued_samples;  // never taken by the card
        const std::uint32_t silence = plan.silence_first ? samples_per_frame : 0;
        queued_ever_ += silence + static_cast<std::uint32_t>(plan.samples);
        const std::uint32_t ahead = (plan.clear_queue ? 0 : queued_samples) + silence;
        if (start_s_ < 0 || starting_) {
            dropped_at_start_ = steering.dropped_blocks();
            clears_at_start_ = steering.stale_clears();
            starting_ = false;
        }
        if (start_s_ < 0) return;
        if (steering.far_off()) ++far_off_blocks_;
        if (plan.samples > 0) latency_.add(1000.0 * ahead / sound_rate + device_ms);
    }
    SoundQueueFigures figures(const QueueSteering& steering, std::uint32_t queued_samples) const {
        SoundQueueFigures f{latency_.total(), latency_.below(0.5), latency_.below(0.99), latency_.max(),
                            underruns_, steering.dropped_blocks() - dropped_at_start_,
                            steering.stale_clears() - clears_at_start_, far_off_blocks_, 1000.0 * longest_stall_s_,
                            0, 0, dropped_at_start_};
        if (start_s_ < 0) return f;
        f.start_ms = 1000.0 * (start_s_ - first_block_s_);
        const double seconds = seconds_now() - start_s_;
        const double taken = static_cast<double>(queued_ever_ - queued_samples - taken_at_start_);
        if (seconds > 1) f.card_clock = taken / seconds / sound_rate;
        return f;
    }

private:
    static double seconds_now() {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
    LatencyCounts latency_;
    int underruns_ = 0;
    int far_off_blocks_ = 0;
    int dropped_at_start_ = 0, clears_at_start_ = 0;
    bool starting_ = false;             // the card took its first sound before this block
    std::uint64_t queued_ever_ = 0;     // samples, silence included, less what was cleared
    std::uint64_t taken_at_start_ = 0;  // samples
    double first_block_s_ = -1, start_s_ = -1, last_taken_s_ = -1, longest_stall_s_ = 0;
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
    QueueSteering steering_;
    QueueWatch watch_;
    Resampled resampled_{};
    double device_ms_ = 0;          // the device's own buffer
    std::uint32_t queued_after_ = 0;  // samples the queue held right after the last block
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
    const std::uint32_t queued = SDL_GetQueuedAudioSize(device_) / frame_bytes;
    watch_.before_block(queued, queued_after_);
    const BlockPlan plan = steering_.plan(queued);
    if (plan.clear_queue) SDL_ClearQueuedAudio(device_);
    if (plan.silence_first) {
        static const Mixer::Block silence{};
        SDL_QueueAudio(device_, silence.data(), samples_per_frame * frame_bytes);
    }
    if (plan.samples > 0) {
        resample_block(block, plan.samples, resampled_.data());
        SDL_QueueAudio(device_, resampled_.data(), static_cast<Uint32>(plan.samples * frame_bytes));
    }
    watch_.after_block(plan, queued, steering_, device_ms_);
    queued_after_ = (plan.clear_queue ? 0 : queued) + (plan.silence_first ? samples_per_frame : 0) +
                    static_cast<std::uint32_t>(plan.samples);
}

SoundQueueFigures QueuedSoundCard::figures() const {
    return watch_.figures(steering_, SDL_GetQueuedAudioSize(device_) / frame_bytes);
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
