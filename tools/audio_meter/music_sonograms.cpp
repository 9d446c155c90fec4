// Renders every music track as the game plays it, at each intensity, into
// OUT_DIR/NAME_layerN.wav and a sonogram OUT_DIR/NAME_layerN.png, so the
// music can be judged by eye and by ear without playing the game:
//   music_sonograms DATA_DIR OUT_DIR [SECONDS]
// The sonogram: time left to right (20 ms a column), frequency bottom to
// top on a logarithmic scale from 40 Hz to 16 kHz (the grid marks octaves of
// A: 55, 110, ... 14080 Hz), level by colour from -90 dB (black) through blue
// and red to 0 dB (yellow-white), of a 4096-point Hann-windowed FFT.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/image.hpp"
#include "platform/sound/music_pattern.hpp"
#include "platform/sound/sequencer.hpp"
#include "platform/sound/sound_rate.hpp"

namespace {

using namespace ombrast;
constexpr double pi = 3.141592653589793;
constexpr int fft_size = 4096;
constexpr int rows = 320;
constexpr double low_hz = 40, high_hz = 16000;

// Forward transform in place, unscaled. The length must be a power of two, since both the
// reordering and the passes work by halving and doubling.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // j is i with its bits reversed, counted up by carrying from the top bit. For n = 8, i = 1
    // pairs with j = 4; testing i < j swaps each pair once rather than back again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into one of len, so 4096 points take 12
    // passes. u steps through the powers of w.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
                const std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

// -90..0 dB to a colour: black, blue, red, yellow, white.
void colour(double db, std::uint8_t* px) {
    // Red rises from -60 to -30 dB and green from -30 to 0. Blue peaks at -60, is gone by -30 and
    // returns from -15, which turns yellow into white. At -45 dB red and blue are both at half.
    const double t = std::clamp((db + 90) / 90, 0.0, 1.0);
    const double r = std::clamp(3 * t - 1, 0.0, 1.0), g = std::clamp(3 * t - 2, 0.0, 1.0);
    const double b = t < 0.33 ? 3 * t : std::clamp(2 - 3 * t, 0.0, 1.0) + std::clamp(3 * t - 2.5, 0.0, 1.0) * 2;
    px[0] = static_cast<std::uint8_t>(255 * r);
    px[1] = static_cast<std::uint8_t>(255 * g);
    px[2] = static_cast<std::uint8_t>(255 * std::min(b, 1.0));
    px[3] = 255;
}

// Takes interleaved stereo and draws one column per hop; a remainder shorter than a hop gets none.
// Each window starts at its column's time and reaches 4096 frames ahead, so a sound begins to show
// slightly before it is heard.
platform::Image sonogram(const std::vector<float>& stereo) {
    const std::size_t frames = stereo.size() / 2, hop = platform::sound_rate / 50;
    const int columns = static_cast<int>(frames / hop);
    platform::Image img(columns, rows);
    std::vector<std::complex<double>> a(fft_size);
    for (int c = 0; c < columns; ++c) {
        for (int i = 0; i < fft_size; ++i) {
            const std::size_t at = static_cast<std::size_t>(c) * hop + static_cast<std::size_t>(i);
            // Both channels are mixed to one, and windows that run past the end are filled with
            // silence.
            const double s = at < frames ? 0.5 * (stereo[2 * at] + stereo[2 * at + 1]) : 0.0;
            a[static_cast<std::size_t>(i)] = s * (0.5 - 0.5 * std::cos(2 * pi * i / (fft_size - 1)));
        }
        fft(a);
        for (int r = 0; r < rows; ++r) {
            // The frequency at the middle of the row, in equal ratios: row 0 is about 40.4 Hz, row
            // 319 about 15850. Low rows lie closer together than the FFT bins, so several of them
            // show the same bin.
            const double hz = low_hz * std::pow(high_hz / low_hz, (r + 0.5) / rows);
            const auto bin = static_cast<std::size_t>(std::lround(hz * fft_size / platform::sound_rate));
            // A full-scale sine peaks at fft_size / 4 after the Hann window, which makes it 0 dB.
            // The small addend keeps the logarithm finite on silence.
            const double db = 20 * std::log10(std::abs(a[bin]) / (fft_size / 4.0) + 1e-9);
            // r counts up from the lowest frequency, so it is flipped to put that in the last
            // image row.
            colour(db, img.at(c, rows - 1 - r));
        }
    }
    for (double hz = 55; hz < high_hz; hz *= 2) {  // octave lines of A
        const int r = static_cast<int>(std::lround(std::log(hz / low_hz) / std::log(high_hz / low_hz) * rows));
        // Only the green byte of every fourth pixel is set, so the picture shows through the line.
        // 55 Hz falls on r = 17.
        for (int c = 0; c < columns; c += 4) img.at(c, rows - 1 - std::clamp(r, 0, rows - 1))[1] = 160;
    }
    return img;
}

bool write_wav(const std::filesystem::path& path, const std::vector<float>& stereo) {
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto data = static_cast<std::uint32_t>(stereo.size() * 2);
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 of the 44 header bytes, plus the data.
    put(36 + data, 4);
    out << "WAVEfmt ";
    // Format size, PCM, two channels, rate, bytes a second, bytes a frame, bits. The rate is
    // written out here and must agree with platform::sound_rate, or the file plays at the wrong
    // speed.
    for (const auto& [v, n] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2}, {16u, 2}}) put(v, n);
    out << "data";
    put(data, 4);
    // Scaled by 0.45 before clipping, so 1.0 is stored as 14745. The sonogram is drawn from the
    // unscaled samples and reads about 7 dB higher than the WAV.
    for (const float s : stereo) put(static_cast<std::uint16_t>(std::lround(std::clamp(s * 0.45f, -1.0f, 1.0f) * 32767)), 2);
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: music_sonograms DATA_DIR OUT_DIR [SECONDS]\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    double seconds = argc == 4 ? std::atof(argv[3]) : 16.0;
    if (!std::isfinite(seconds)) seconds = 16.0;
    // Text that is not a number reads as 0 and becomes 1 second; NaN or infinity has already
    // become 16.
    seconds = std::clamp(seconds, 1.0, 600.0);
    for (const char* name : {"menu", "waves", "boss"}) {
        std::string error;
        const auto p = platform::load_pattern((std::filesystem::path(argv[1]) / "Music" / (std::string(name) + ".txt")).string(), error);
        if (!p) {
            std::fprintf(stderr, "music_sonograms: %s: %s\n", name, error.c_str());
            return 1;
        }
        for (int layer = 0; layer < platform::music_layers; ++layer) {
            // A new sequencer for each layer, so every rendering starts from the beginning of the
            // pattern with nothing left over from the layer before.
            platform::Sequencer s;
            s.start(&*p, layer, 0);
            std::vector<float> stereo(2 * static_cast<std::size_t>(seconds * platform::sound_rate), 0.0f);
            // Rendered in steps of 735 frames, 1/60 s at 44100 Hz; the last step is cut to what
            // remains of the buffer.
            for (std::size_t at = 0; at < stereo.size() / 2; at += 735) {
                s.render(stereo.data() + 2 * at, static_cast<int>(std::min<std::size_t>(735, stereo.size() / 2 - at)));
            }
            const std::string base = std::string(name) + "_layer" + std::to_string(layer);
            const auto png = platform::png_encode(sonogram(stereo), true);
            std::ofstream file(out / (base + ".png"), std::ios::binary);
            if (png) file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
            // Flushing brings out write errors that buffering would hide. The first failure ends
            // the run, and files already written stay.
            if (!png || !file.flush() || !write_wav(out / (base + ".wav"), stereo)) {
                std::fprintf(stderr, "music_sonograms: cannot write %s\n", base.c_str());
                return 1;
            }
        }
    }
    return 0;
}
