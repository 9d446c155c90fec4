#pragma once
// Measures a mix as a listener hears it: the silent stretches, loudness after
// ITU-R BS.1770 (K-weighted, gated), the loudness range, peaks, the width of
// the stereo image and the DC offset. Input: 16-bit samples, interleaved,
// 1 or 2 channels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrast::meter {

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Samples first .. first + count (sample frames), clipped to the audio.
    Audio slice(std::size_t first, std::size_t count) const;
};

// A 16-bit PCM WAV file; channels 0 when it cannot be read.
Audio read_wav(const std::string& path);

struct Figures {
    double seconds = 0;
    int silent_stretches = 0;      // runs of 0.5 s or more below -60 dBFS (1/60 s blocks)
    double silent_share = 0;       // of the time, spent in those runs
    double longest_silence = 0;    // seconds
    double integrated_lufs = -70;  // gated loudness; -70 when all of it is below the gate
    double loudness_range = 0;     // LU, 10th to 95th percentile of the 3 s loudness
    double peak = 0;               // of full scale
    long clipped = 0;              // samples at full scale
    double ceiling_share = 0;      // of the 1/60 s blocks, those peaking at the game's limiter ceiling (0.9)
    double correlation = 1;        // of left and right; 1 for mono
    double dc = 0;                 // mean of all samples, of full scale
};

Figures measure(const Audio& audio);
double integrated_loudness(const Audio& audio);

}  // namespace ombrast::meter
