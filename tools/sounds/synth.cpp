/*
 * Renders sound effects by summing oscillator notes and filtered noise into one float buffer, then
 * stores the result as a WAV file. A Buffer gets its length when constructed, and each add mixes
 * on top of what is already there, so overlapping sounds simply sum and may exceed full scale.
 * Call finish after the last add, since it centres, scales and fades the whole mix, then pass
 * samples() to write_wav.
 */
#include "sounds/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ombrast::sounds {
namespace {

constexpr double two_pi = 6.283185307179586;

// With an attack of 0 the first branch is never taken, so nothing divides by zero. If attack and
// hold fill the length, the level stays at 1 with no decay.
double envelope(const Envelope& env, double t, double length) {
    if (t < env.attack) return t / env.attack;
    const double rest = length - env.attack - env.hold;
    const double u = t - env.attack - env.hold;
    if (u <= 0 || rest <= 0) return 1.0;
    return std::exp(-env.curve * u / rest);
}

// Equal times give equal pitch ratios: 440 to 880 passes about 622 at the halfway point. Both ends
// must be above zero.
double sweep(double a, double b, double fraction) { return a * std::pow(b / a, fraction); }

double oscillator(Wave wave, double phase) {
    const double p = phase - std::floor(phase);  // 0..1
    switch (wave) {
        case Wave::Sine: return std::sin(two_pi * p);
        case Wave::Triangle: return 1.0 - 4.0 * std::abs(p - 0.5);
        // A square with rounded edges: warm instead of buzzing.
        case Wave::SoftSquare: return std::tanh(4.0 * std::sin(two_pi * p)) / std::tanh(4.0);
        // The sine exceeds 0.7 for about a quarter of each cycle, which makes the narrow pulse.
        case Wave::Pulse25: return std::tanh(4.0 * (std::sin(two_pi * p) - 0.7)) * 0.8;
        case Wave::Saw: return 2.0 * p - 1.0;
    }
    return 0;
}

int to_index(double seconds) { return static_cast<int>(std::lround(seconds * sample_rate)); }

}  // namespace

Buffer::Buffer(double seconds) : samples_(static_cast<std::size_t>(to_index(seconds)), 0.0f) {}

void Buffer::add(const Note& n) {
    const int first = to_index(n.start);
    const int count = to_index(n.length);
    double phase = 0;
    for (int i = 0; i < count && first + i < static_cast<int>(samples_.size()); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        double f = sweep(n.f0, n.f1, t / n.length);
        if (n.vibrato_depth > 0) f *= 1.0 + n.vibrato_depth * std::sin(two_pi * n.vibrato_hz * t);
        // Phase counts cycles and is accumulated step by step, so sweeps and vibrato bend the
        // pitch without jumps in the wave.
        phase += f / sample_rate;
        samples_[static_cast<std::size_t>(first + i)] +=
            static_cast<float>(n.gain * envelope(n.env, t, n.length) * oscillator(n.wave, phase));
    }
}

void Buffer::add(const Noise& n) {
    const int first = to_index(n.start);
    const int count = to_index(n.length);
    std::uint32_t state = n.seed * 2654435761u + 12345u;
    double low = 0;
    for (int i = 0; i < count && first + i < static_cast<int>(samples_.size()); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, divided by 2^23, span 0 to just under 2, so white lies in -1 to just
        // under 1.
        const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
        const double cutoff = sweep(n.cutoff0, n.cutoff1, t / n.length);
        // Smoothing factor of the one-pole low-pass: a 4000 Hz cutoff gives k of about 0.43.
        const double k = 1.0 - std::exp(-two_pi * cutoff / sample_rate);
        low += k * (white - low);
        const double v = n.high_pass ? white - low : low;
        samples_[static_cast<std::size_t>(first + i)] += static_cast<float>(n.gain * envelope(n.env, t, n.length) * v);
    }
}

void Buffer::finish(double peak) {
    // No DC: the mean is taken out under a raised-cosine window, which leaves
    // both ends where they are (an asymmetric wave such as the 25 % pulse
    // would otherwise push the speaker off centre for the whole sound).
    const std::size_t n = samples_.size();
    // With one or two samples the window weights are undefined or practically zero, so the
    // division below would fail.
    if (n > 2) {
        double sum = 0, weights = 0;
        for (float s : samples_) sum += s;
        std::vector<double> w(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double c = std::sin(3.141592653589793 * static_cast<double>(i) / static_cast<double>(n - 1));
            w[i] = c * c;
            weights += w[i];
        }
        for (std::size_t i = 0; i < n; ++i) samples_[i] -= static_cast<float>(sum / weights * w[i]);
    }
    float top = 0;
    for (float s : samples_) top = std::max(top, std::abs(s));
    // A silent buffer stays silent instead of dividing by zero.
    const float scale = top > 0 ? static_cast<float>(peak) / top : 0.0f;
    for (float& s : samples_) s *= scale;
    const int fade = std::min<int>(to_index(0.005), static_cast<int>(samples_.size()));
    for (int i = 0; i < fade; ++i) {
        samples_[samples_.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / fade;
    }
}

namespace {

void put16(std::FILE* f, int v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>((v >> 8) & 0xff)};
    std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // 36 is the header bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // chunk's header.
    put32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, sample_rate);
    put32(f, sample_rate * 2);
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, data_bytes);
    for (float s : samples) {
        const double clamped = std::clamp(static_cast<double>(s), -1.0, 1.0);
        put16(f, static_cast<int>(std::lround(clamped * 32767.0)));
    }
    const bool ok = std::ferror(f) == 0;
    // fclose flushes buffered data, so its result counts too; it comes first so the file is closed
    // even after a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace ombrast::sounds
