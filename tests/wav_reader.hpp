#pragma once
// Reads back the 16-bit PCM WAV files the game and its tools write, and
// measures them: RMS over a window of frames, peak.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrast::testing {

struct Wav {
    bool ok = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;  // interleaved

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

inline std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Walks the RIFF chunks; ok only for PCM with a fmt and a data chunk that fit the file.
inline Wav read_wav(const std::filesystem::path& path) {
    const std::string b = read_file(path);
    Wav w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    bool have_fmt = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le(b, at + 4, 4);
        if (at + 8 + size > b.size()) return w;
        if (id == "fmt " && size >= 16) {
            if (le(b, at + 8, 2) != 1) return w;
            w.channels = static_cast<int>(le(b, at + 10, 2));
            w.rate = static_cast<int>(le(b, at + 12, 4));
            w.bits = static_cast<int>(le(b, at + 22, 2));
            have_fmt = true;
        } else if (id == "data" && have_fmt && w.bits == 16) {
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), b.data() + at + 8, w.samples.size() * 2);
            w.ok = true;
            return w;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// RMS of all channels over sample frames [first, first + count).
inline double rms(const Wav& w, std::size_t first, std::size_t count) {
    const std::size_t c = static_cast<std::size_t>(w.channels);
    const std::size_t begin = std::min(first * c, w.samples.size());
    const std::size_t end = std::min((first + count) * c, w.samples.size());
    if (end <= begin) return 0;
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(w.samples[i]) * w.samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline int peak(const Wav& w, std::size_t first = 0, std::size_t count = SIZE_MAX / 4) {
    const std::size_t c = static_cast<std::size_t>(w.channels);
    const std::size_t begin = std::min(first * c, w.samples.size());
    const std::size_t end = std::min(count > w.samples.size() ? w.samples.size() : (first + count) * c, w.samples.size());
    int p = 0;
    for (std::size_t i = begin; i < end; ++i) p = std::max(p, std::abs(static_cast<int>(w.samples[i])));
    return p;
}

}  // namespace ombrast::testing
