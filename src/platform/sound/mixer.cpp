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

}  // namespace

Mixer::Mixer(std::vector<Effect> effects)
    : effects_(std::move(effects)), last_start_(effects_.size(), std::numeric_limits<std::int64_t>::min() / 2) {}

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
    const float boost = std::min(max_boost, 1.0f + repeat_boost * std::log2(static_cast<float>(std::max(times, 1))));
    const float p = 0.5f + (std::clamp(x, 0, 1023) / 1023.0f - 0.5f) * pan_width;  // 0 left .. 1 right
    const float gain = fx.gain * boost;
    voice->effect = effect;
    voice->pos = 0;
    voice->left = gain * std::min(1.0f, 2.0f * (1.0f - p));
    voice->right = gain * std::min(1.0f, 2.0f * p);
}

const Mixer::Block& Mixer::mix_frame() {
    sum_.fill(0.0f);
    for (Voice& v : voices_) {
        if (v.effect < 0) continue;
        const std::vector<std::int16_t>& s = effects_[static_cast<std::size_t>(v.effect)].samples;
        const std::size_t n = std::min<std::size_t>(samples_per_frame, s.size() - v.pos);
        for (std::size_t i = 0; i < n; ++i) {
            const float a = s[v.pos + i];
            sum_[2 * i] += a * v.left;
            sum_[2 * i + 1] += a * v.right;
        }
        v.pos += n;
        if (v.pos >= s.size()) v.effect = -1;
    }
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
