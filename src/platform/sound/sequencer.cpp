#include "platform/sound/sequencer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sound/sound_rate.hpp"

namespace ombrast::platform {
namespace {

constexpr float two_pi = 6.2831853f;
constexpr int layer_fade = sound_rate / 2;  // samples a layer takes to come in or go
constexpr float max_step = 0.45f;            // phase per sample: 19.8 kHz at most

float note_hz(int note) { return 440.0f * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f); }

// Per-sample factor that brings a level to 1/e of the way in ms milliseconds.
float per_sample(float ms) { return std::exp(-1000.0f / (ms * sound_rate)); }

// One-pole low-pass coefficient for a cutoff in Hz.
float low_pass(float hz) { return 1.0f - std::exp(-two_pi * std::min(hz, 18000.0f) / sound_rate); }

// A sine of a phase 0..1 by two parabolas, within 0.1 %: std::sin for every
// sample of every voice would cost ten times as much.
float fast_sine(float phase) {
    const float x = phase < 0.5f ? phase * 4.0f - 1.0f : 3.0f - phase * 4.0f;  // -1..1..-1, peak at 0.25
    const float y = 1.0f - x * x;  // parabola: 0 at the zero crossings, 1 at the peak
    const float s = y * (0.775f + 0.225f * y);
    return phase < 0.5f ? s : -s;
}

// The step of a saw or square's edge smoothed over one sample either side
// (polyBLEP), so high notes do not alias into a hiss.
float blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace

void Sequencer::start(const MusicPattern* pattern, int layer, int fade_in) {
    pattern_ = pattern;
    voices_ = {};
    sample_ = 0;
    next_step_ = 0;
    layer_ = next_layer_ = layer;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        v.noise = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
        const bool heard = pattern != nullptr && i < pattern->voices.size() && pattern->voices[i].layer <= layer;
        v.gain = v.target = heard ? 1.0f : 0.0f;
    }
    gain_ = fade_in > 0 ? 0.0f : 1.0f;
    gain_step_ = fade_in > 0 ? 1.0f / static_cast<float>(fade_in) : 0.0f;
}

void Sequencer::fade_out(int samples) { gain_step_ = -gain_ / static_cast<float>(std::max(samples, 1)); }

std::int64_t Sequencer::step_start(std::int64_t step) const {
    return step * (std::int64_t{sound_rate} * 60) / (pattern_->tempo * pattern_->steps_per_beat);
}

std::int64_t Sequencer::samples_to_bar() const {
    if (pattern_ == nullptr) return 0;
    const std::int64_t bar = pattern_->steps_per_bar();
    return step_start((next_step_ + bar - 1) / bar * bar) - sample_;
}

void Sequencer::begin_step() {
    const int loop = pattern_->loop_steps();
    if (next_step_ % pattern_->steps_per_bar() == 0 && next_layer_ != layer_) {
        layer_ = next_layer_;
        for (std::size_t i = 0; i < pattern_->voices.size(); ++i) {
            voices_[i].target = pattern_->voices[i].layer <= layer_ ? 1.0f : 0.0f;
        }
    }
    for (std::size_t i = 0; i < pattern_->voices.size(); ++i) {
        const PatternVoice& pv = pattern_->voices[i];
        if (pv.steps.empty()) continue;
        const std::int8_t s = pv.steps[static_cast<std::size_t>(next_step_ % loop % static_cast<int>(pv.steps.size()))];
        if (s == step_rest) {
            if (voices_[i].stage != 0) voices_[i].stage = 3;
        } else if (s != step_hold) {
            note_on(static_cast<int>(i), s);
        }
    }
    ++next_step_;
}

void Sequencer::note_on(int index, int note) {
    const PatternVoice& pv = pattern_->voices[static_cast<std::size_t>(index)];
    Voice& v = voices_[static_cast<std::size_t>(index)];
    // The level rises from where it is, and the phase runs on: a note that
    // follows another starts without a click.
    v.step = note_hz(note) / sound_rate;
    v.attack = 1000.0f / (pv.attack_ms * sound_rate);
    v.decay = per_sample(pv.decay_ms);
    v.release = per_sample(pv.release_ms);
    v.stage = 1;
    if (pv.wave == MusicWave::Kick) v.kick = 3.0f;
}

void Sequencer::render(float* stereo, int n) {
    if (pattern_ == nullptr) return;
    int done = 0;
    while (done < n && pattern_ != nullptr) {
        while (sample_ == step_start(next_step_)) begin_step();
        const int span = static_cast<int>(std::min<std::int64_t>(n - done, step_start(next_step_) - sample_));
        for (std::size_t i = 0; i < pattern_->voices.size(); ++i) {
            render_voice(static_cast<int>(i), stereo + 2 * done, span);
        }
        // Each voice ramped the track's fade along its samples; it moves on once.
        gain_ = std::clamp(gain_ + gain_step_ * static_cast<float>(span), 0.0f, 1.0f);
        if (gain_ >= 1.0f && gain_step_ > 0) gain_step_ = 0;
        sample_ += span;
        done += span;
        if (gain_ <= 0.0f && gain_step_ < 0) pattern_ = nullptr;
    }
}

void Sequencer::render_voice(int index, float* stereo, int n) {
    const PatternVoice& pv = pattern_->voices[static_cast<std::size_t>(index)];
    Voice& v = voices_[static_cast<std::size_t>(index)];
    if (v.stage == 0 || (v.gain <= 0.0f && v.target <= 0.0f)) {
        // Silent, or a layer that is out: the envelope still moves on.
        if (v.stage == 3) v.level *= std::pow(v.release, static_cast<float>(n));
        if (v.stage != 0 && v.level < 1e-4f) v.stage = 0;
        return;
    }
    const float angle = (pv.pan + 1.0f) * 0.25f * 3.1415927f;  // equal power
    const float left = pv.level * std::cos(angle) * 1.41421356f, right = pv.level * std::sin(angle) * 1.41421356f;
    const float cut = pv.cutoff_hz > 0 ? low_pass(pv.cutoff_hz) : 1.0f;
    const float band_high = low_pass(v.step * sound_rate * 2.0f), band_low = low_pass(v.step * sound_rate * 0.5f);
    const float layer_step = 1.0f / layer_fade;
    const float kick_fall = per_sample(25.0f);
    float track = gain_;
    for (int i = 0; i < n; ++i) {
        // The envelope.
        if (v.stage == 1) {
            v.level += v.attack;
            if (v.level >= 1.0f) {
                v.level = 1.0f;
                v.stage = 2;
            }
        } else if (v.stage == 2) {
            v.level = pv.sustain + (v.level - pv.sustain) * v.decay;
        } else {
            v.level *= v.release;
        }
        v.gain += std::clamp(v.target - v.gain, -layer_step, layer_step);
        // The oscillator.
        float dt = v.step;
        if (pv.wave == MusicWave::Kick) {
            dt *= 1.0f + v.kick;
            v.kick *= kick_fall;
        }
        dt = std::min(dt, max_step);  // below the Nyquist rate, so the phase stays in 0..1
        v.phase += dt;
        if (v.phase >= 1.0f) v.phase -= 1.0f;
        float s = 0;
        switch (pv.wave) {
            case MusicWave::Sine:
            case MusicWave::Kick: s = fast_sine(v.phase); break;
            case MusicWave::Triangle: s = 1.0f - 4.0f * std::abs(v.phase - 0.5f); break;
            case MusicWave::Saw: s = 2.0f * v.phase - 1.0f - blep(v.phase, dt); break;
            case MusicWave::Square: {
                const float half = v.phase + 0.5f >= 1.0f ? v.phase - 0.5f : v.phase + 0.5f;
                s = (v.phase < 0.5f ? 1.0f : -1.0f) + blep(v.phase, dt) - blep(half, dt);
                break;
            }
            case MusicWave::Noise: {
                v.noise = v.noise * 1664525u + 1013904223u;
                const float white = static_cast<float>(v.noise >> 8) * (2.0f / 16777216.0f) - 1.0f;
                v.low2 += band_low * (white - v.low2);
                v.band += band_high * (white - v.low2 - v.band);  // above half the note, below twice it
                s = v.band * 2.0f;
                break;
            }
        }
        v.low += cut * (s - v.low);
        const float a = v.low * v.level * v.gain * track;
        stereo[2 * i] += a * left;
        stereo[2 * i + 1] += a * right;
        track = std::clamp(track + gain_step_, 0.0f, 1.0f);
    }
    if (v.stage == 3 && v.level < 1e-4f) v.stage = 0;
}

}  // namespace ombrast::platform
