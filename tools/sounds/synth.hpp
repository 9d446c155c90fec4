#pragma once
// A tiny offline synthesiser: mono float buffers at 44100 Hz, oscillators with
// exponential pitch sweeps, seeded noise, one-pole filters and envelopes.
// Everything is deterministic, so a build makes the same files every time.

#include <cstdint>
#include <string>
#include <vector>

namespace ombrast::sounds {

constexpr int sample_rate = 44100;

enum class Wave { Sine, Triangle, SoftSquare, Pulse25, Saw };

// Attack time, then an exponential fall that reaches about -60 dB at the end.
struct Envelope {
    double attack = 0.003;  // seconds
    double hold = 0.0;      // seconds at full level after the attack
    double curve = 6.9;     // decay steepness: level exp(-curve * t) over the rest
};

struct Note {
    double start = 0;       // seconds into the buffer
    double length = 0.1;    // seconds
    double f0 = 440, f1 = 440;  // Hz at the start and the end, swept exponentially
    Wave wave = Wave::Sine;
    double gain = 1.0;
    Envelope env;
    double vibrato_hz = 0, vibrato_depth = 0;  // depth as a frequency ratio, 0.02 = 2 %
};

struct Noise {
    double start = 0;
    double length = 0.1;
    double cutoff0 = 4000, cutoff1 = 4000;  // low-pass, Hz, swept exponentially
    double gain = 1.0;
    Envelope env;
    bool high_pass = false;  // keep what lies above the cutoff instead
    std::uint32_t seed = 1;
};

class Buffer {
public:
    explicit Buffer(double seconds);
    void add(const Note& note);
    void add(const Noise& noise);
    // Takes out any DC, scales to the given peak (0..1 of full scale) and
    // fades the last 5 ms out.
    void finish(double peak);
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
};

// 16-bit mono PCM WAV; false when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<float>& samples);

}  // namespace ombrast::sounds
