#include "platform/sound/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrast::platform {
namespace {

constexpr float full_scale = 32767.0f;
constexpr float pan_width = 0.8f;        // the arena's edges sit at 10 % and 90 % of the stereo field
constexpr float repeat_boost = 0.25f;    // extra gain per doubling of the starts in a frame
constexpr float max_boost = 1.5f;
constexpr float limiter_release = 0.02f; // gain regained per frame after the limiter cut in
constexpr float duck_release = 0.03f;    // music gain regained per frame after the effects
constexpr float duck_full = 0.25f;       // effects peaking at this much of full scale duck the music fully
constexpr std::uint64_t unit = std::uint64_t{1} << 32;  // one sample in 32.32

// Three numbers in -1..1 from a count: a hash (Wang's), so that neighbouring
// starts differ as much as distant ones.
std::array<float, 3> variation(std::uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    const auto part = [n](int shift) { return static_cast<float>((n >> shift) & 0x3ffu) / 511.5f - 1.0f; };
    return {part(0), part(11), part(21)};
}

// The sample at a 32.32 position, between neighbours; 0 outside.
float sample_at(const std::vector<std::int16_t>& s, std::uint64_t pos) {
    const std::size_t i = static_cast<std::size_t>(pos >> 32);
    if (i >= s.size()) return 0.0f;
    const float a = s[i];
    const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
    return a + (b - a) * (static_cast<float>(pos & (unit - 1)) * (1.0f / 4294967296.0f));
}

}  // namespace

Mixer::Mixer(std::vector<Effect> effects, std::vector<std::optional<MusicPattern>> music)
    : effects_(std::move(effects)),
      last_start_(effects_.size(), std::numeric_limits<std::int64_t>::min() / 2),
      music_(std::move(music)) {}

void Mixer::start(int effect, int x, int times) {
    if (effect < 0 || effect >= static_cast<int>(effects_.size())) return;
    const Effect& fx = effects_[static_cast<std::size_t>(effect)];
    if (fx.samples.empty()) return;
    std::int64_t& last = last_start_[static_cast<std::size_t>(effect)];
    if (frame_ - last < std::max(fx.min_gap_frames, 1)) return;  // once per frame at most
    last = frame_;

    // A free voice, else the one that has played longest.
    Voice* voice = &voices_[0];
    for (Voice& v : voices_) {
        if (v.effect < 0) {
            voice = &v;
            break;
        }
        if (v.pos > voice->pos) voice = &v;
    }
    const auto [pitch, level, side] = variation(starts_++);
    const float boost = std::min(max_boost, 1.0f + repeat_boost * std::log2(static_cast<float>(std::max(times, 1))));
    // A little off its place, towards the side that hears it first.
    const float offset = fx.width_samples > 0 ? side * 0.08f : 0.0f;
    const float p = std::clamp(0.5f + (std::clamp(x, 0, 1023) / 1023.0f - 0.5f) * pan_width + offset, 0.0f, 1.0f);
    const float gain = fx.gain * boost * (1.0f - fx.level_spread * 0.5f * (level + 1.0f));
    voice->effect = effect;
    voice->pos = 0;
    voice->rate = static_cast<std::uint64_t>(std::llround((1.0f + fx.pitch_spread * pitch) * static_cast<float>(unit)));
    const auto delay = static_cast<std::uint64_t>(std::lround(std::abs(side) * static_cast<float>(fx.width_samples)));
    voice->delay_left = side > 0 ? delay * unit : 0;
    voice->delay_right = side < 0 ? delay * unit : 0;
    voice->left = gain * std::min(1.0f, 2.0f * (1.0f - p));
    voice->right = gain * std::min(1.0f, 2.0f * p);
}

void Mixer::mix_effects() {
    sum_.fill(0.0f);
    for (Voice& v : voices_) {
        if (v.effect < 0) continue;
        const std::vector<std::int16_t>& s = effects_[static_cast<std::size_t>(v.effect)].samples;
        const std::uint64_t end = (static_cast<std::uint64_t>(s.size()) << 32) + std::max(v.delay_left, v.delay_right);
        for (std::size_t i = 0; i < samples_per_frame && v.pos < end; ++i) {
            sum_[2 * i] += (v.pos >= v.delay_left ? sample_at(s, v.pos - v.delay_left) : 0.0f) * v.left;
            sum_[2 * i + 1] += (v.pos >= v.delay_right ? sample_at(s, v.pos - v.delay_right) : 0.0f) * v.right;
            v.pos += v.rate;
        }
        if (v.pos >= end) v.effect = -1;
    }
}

// The music, ducked under the effects: a loud effect pulls it down within its
// frame, and it comes back over about half a second.
void Mixer::mix_music() {
    music_sum_.fill(0.0f);
    music_.render(music_sum_.data(), samples_per_frame);
    float peak = 0.0f;
    for (float a : sum_) peak = std::max(peak, std::abs(a));
    const float loudness = std::min(1.0f, peak * effects_volume_ / (duck_full * full_scale));
    const float target = 1.0f - (1.0f - deepest_duck) * loudness;
    const float from = duck_;
    const float to = target < from ? target : std::min(target, from + duck_release);
    const float scale = full_scale * music_bed * music_volume_;
    for (std::size_t i = 0; i < sum_.size(); ++i) {
        const float g = from + (to - from) * static_cast<float>(i / 2) / samples_per_frame;
        sum_[i] = sum_[i] * effects_volume_ + music_sum_[i] * scale * g;
    }
    duck_ = to;
}

const Mixer::Block& Mixer::mix_frame() {
    mix_effects();
    mix_music();
    const float master = muted_ ? 0.0f : volume_;
    float peak = 0.0f;
    for (float a : sum_) peak = std::max(peak, std::abs(a));
    peak *= master;
    // Instant cut when the block would pass the ceiling, slow recovery after:
    // every gain of the ramp stays at or below the block's own limit.
    const float ceiling = static_cast<float>(mix_ceiling) * full_scale;
    const float limit = peak > ceiling ? ceiling / peak : 1.0f;
    const float from = std::min(limiter_gain_, limit);
    const float to = std::min(from + limiter_release, limit);
    for (std::size_t i = 0; i < sum_.size(); ++i) {
        const float g = from + (to - from) * static_cast<float>(i / 2) / samples_per_frame;
        const float out = std::clamp(sum_[i] * master * g, -ceiling, ceiling);
        block_[i] = static_cast<std::int16_t>(std::lround(out));
    }
    limiter_gain_ = to;
    ++frame_;
    return block_;
}

int Mixer::busy_voices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.effect >= 0; }));
}

}  // namespace ombrast::platform
