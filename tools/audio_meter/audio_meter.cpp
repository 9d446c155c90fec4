/*
 * Takes WAV bytes to a set of listening figures. A file becomes interleaved 16-bit samples, which
 * can be cut to a time range and then measured. Loudness runs through one chain: each channel is
 * filtered, squared and summed, averaged over overlapping blocks, gated, and only then turned into
 * decibels. The integrated figure and the loudness range share that chain and differ in block
 * length and gate. Silence, peaks, DC and correlation are read from the raw samples.
 */
#include "audio_meter.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace ombrast::meter {
namespace {

constexpr double full_scale = 32768.0;
constexpr double pi = 3.141592653589793;

// Little-endian read, from the highest byte down: bytes 44 AC give 0xAC44, 44100. The caller must
// have checked that `at + bytes` lies within b.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A second-order filter with its coefficients already divided by a0. It remembers the last two
// inputs and outputs, so each channel needs its own, run over the samples in order.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting: a shelf of +4 dB above 1.7 kHz (the
// head), then a high-pass at 38 Hz; coefficients for any rate.
Biquad shelf(int rate) {
    // The square root of the shelf's gain: about 1.259 here, so high frequencies gain a * a =
    // 1.585 (+4 dB) while the lowest pass at 1.
    const double a = std::pow(10.0, 3.999843853973347 / 40.0);
    const double w = 2 * pi * 1681.974450955533 / rate;
    const double alpha = std::sin(w) / (2 * 0.7071752369554196);
    const double c = std::cos(w), s = 2 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * c + s;
    return Biquad{a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
                  a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
                  ((a + 1) - (a - 1) * c - s) / a0};
}

Biquad high_pass(int rate) {
    const double w = 2 * pi * 38.13547087602444 / rate;
    const double alpha = std::sin(w) / (2 * 0.5003270373238773);
    const double a0 = 1 + alpha;
    // The numerator 1, -2, 1 sums to zero, so a constant offset in the signal adds nothing to the
    // loudness once the filter has settled.
    return Biquad{1, -2, 1, -2 * std::cos(w) / a0, (1 - alpha) / a0};
}

// Mean square of the K-weighted signal, summed over the channels, per block
// of `block` frames every `step` frames.
std::vector<double> block_power(const Audio& audio, std::size_t block, std::size_t step) {
    const std::size_t n = audio.frames();
    const auto ch = static_cast<std::size_t>(audio.channels);
    std::vector<double> weighted(n, 0.0);  // summed over channels
    for (std::size_t c = 0; c < ch; ++c) {
        Biquad s1 = shelf(audio.rate), s2 = high_pass(audio.rate);
        for (std::size_t i = 0; i < n; ++i) {
            // Powers are added over the channels, not averaged: the same signal on two channels
            // reads 3 dB louder than on one.
            const double y = s2.run(s1.run(audio.samples[i * ch + c] / full_scale));
            weighted[i] += y * y;
        }
    }
    // Running totals make each block one subtraction, however much the blocks overlap. Audio
    // shorter than a block gives no power at all, and a tail too short for a block is left out.
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + weighted[i];
    std::vector<double> power;
    for (std::size_t at = 0; at + block <= n; at += step) power.push_back((prefix[at + block] - prefix[at]) / block);
    return power;
}

// Zero power has no logarithm; -200 stands in for it and falls below the -70 gate.
double lufs(double power) { return power > 0 ? -0.691 + 10 * std::log10(power) : -200.0; }

// Gated mean: blocks above -70 LUFS, then those within `relative` LU of their mean.
std::vector<double> gated(const std::vector<double>& power, double relative) {
    std::vector<double> kept;
    for (double p : power) {
        if (lufs(p) > -70) kept.push_back(p);
    }
    if (kept.empty()) return kept;
    double mean = 0;
    for (double p : kept) mean += p;
    // The mean is taken over powers, not decibels. With `relative` -10, blocks at -20 and -40 LUFS
    // average to about -23, so the gate is -33 and the quieter one goes. As `relative` is
    // negative, the loudest block stays.
    const double gate = lufs(mean / kept.size()) + relative;
    std::vector<double> out;
    for (double p : kept) {
        if (lufs(p) > gate) out.push_back(p);
    }
    return out;
}

}  // namespace

Audio Audio::slice(std::size_t first, std::size_t count) const {
    Audio a{channels, rate, {}};
    // A start past the end is pulled back to it, giving empty audio that keeps its channels and
    // rate.
    const std::size_t from = std::min(first, frames()), to = std::min(frames(), from + count);
    const auto ch = static_cast<std::size_t>(channels);
    a.samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(from * ch),
                     samples.begin() + static_cast<std::ptrdiff_t>(to * ch));
    return a;
}

Audio read_wav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Audio a;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return a;
    int channels = 0, rate = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // recording still yields its samples.
        const std::size_t size = std::min<std::size_t>(le(b, at + 4, 4), b.size() - at - 8);
        if (id == "fmt " && size >= 16 && le(b, at + 8, 2) == 1) {
            channels = static_cast<int>(le(b, at + 10, 2));
            rate = static_cast<int>(le(b, at + 12, 4));
            bits = static_cast<int>(le(b, at + 22, 2));
        } else if (id == "data" && bits == 16 && channels > 0 && rate > 0) {
            a.channels = channels;
            a.rate = rate;
            a.samples.resize(size / 2);
            for (std::size_t i = 0; i < a.samples.size(); ++i) {
                a.samples[i] = static_cast<std::int16_t>(le(b, at + 8 + 2 * i, 2));
            }
            return a;
        }
        // Chunks are padded to even length: a 5-byte chunk advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return a;
}

double integrated_loudness(const Audio& audio) {
    if (audio.channels <= 0 || audio.rate <= 0) return -70;
    // Blocks of 0.4 s starting every 0.1 s: at 44100 Hz, 17640 frames every 4410. Audio shorter
    // than one block ends as -70.
    const auto block = static_cast<std::size_t>(audio.rate * 4 / 10);
    const std::vector<double> kept = gated(block_power(audio, block, block / 4), -10);
    if (kept.empty()) return -70;
    double mean = 0;
    for (double p : kept) mean += p;
    return lufs(mean / kept.size());
}

Figures measure(const Audio& audio) {
    Figures f;
    if (audio.channels <= 0 || audio.rate <= 0) return f;
    const std::size_t n = audio.frames();
    const auto ch = static_cast<std::size_t>(audio.channels);
    f.seconds = static_cast<double>(n) / audio.rate;

    // Silence, by blocks of one game frame.
    const auto block = static_cast<std::size_t>(audio.rate / 60);
    // -60 dB as an RMS in sample units, about 32.8.
    const double quiet = std::pow(10.0, -60.0 / 20.0) * full_scale;
    std::size_t run = 0, silent_blocks = 0, longest = 0;
    const auto end_run = [&] {
        // Thirty blocks of 1/60 s make the half second; shorter runs count towards none of the
        // silence figures.
        if (run * 2 >= 60) {
            ++f.silent_stretches;
            silent_blocks += run;
            longest = std::max(longest, run);
        }
        run = 0;
    };
    std::size_t at_ceiling = 0;
    for (std::size_t at = 0; at + block <= n; at += block) {
        double sum = 0;
        int top = 0;
        for (std::size_t i = at * ch; i < (at + block) * ch; ++i) {
            sum += double(audio.samples[i]) * audio.samples[i];
            top = std::max(top, std::abs(static_cast<int>(audio.samples[i])));
        }
        if (top >= 29490) ++at_ceiling;  // 0.9 of full scale, less a rounding
        if (std::sqrt(sum / (block * ch)) < quiet) {
            ++run;
        } else {
            end_run();
        }
    }
    // Closes a silence that lasts to the end of the audio, which no louder block has ended.
    end_run();
    f.ceiling_share = n >= block ? static_cast<double>(at_ceiling) / static_cast<double>(n / block) : 0;
    f.silent_share = n >= block ? static_cast<double>(silent_blocks) / static_cast<double>(n / block) : 0;
    f.longest_silence = static_cast<double>(longest) / 60.0;

    f.integrated_lufs = integrated_loudness(audio);
    // Blocks of 3 s every 0.1 s, with the gate 20 LU below the mean, so quiet passages still widen
    // the range.
    const std::vector<double> short_term =
        gated(block_power(audio, static_cast<std::size_t>(audio.rate) * 3, static_cast<std::size_t>(audio.rate) / 10), -20);
    if (short_term.size() > 1) {
        std::vector<double> l;
        for (double p : short_term) l.push_back(lufs(p));
        std::sort(l.begin(), l.end());
        // Nearest rank without interpolation: 13 s of audio gives 101 blocks, and if all pass the
        // gates the range is l[95] - l[10].
        const auto at = [&](double q) { return l[static_cast<std::size_t>(std::lround(q * (l.size() - 1)))]; };
        f.loudness_range = at(0.95) - at(0.10);
    }

    double sum = 0, ll = 0, rr = 0, lr = 0;
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        const int s = audio.samples[i];
        f.peak = std::max(f.peak, std::abs(s) / full_scale);
        if (s >= 32767 || s <= -32767) ++f.clipped;
        sum += s;
    }
    f.dc = audio.samples.empty() ? 0 : sum / audio.samples.size() / full_scale;
    if (ch == 2) {
        for (std::size_t i = 0; i < n; ++i) {
            const double l = audio.samples[2 * i], r = audio.samples[2 * i + 1];
            ll += l * l;
            rr += r * r;
            lr += l * r;
        }
        // Compares the channels without removing their means: equal channels give 1, inverted ones
        // -1. A silent channel would divide by zero and counts as 1.
        f.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
    }
    return f;
}

}  // namespace ombrast::meter
