// Prints the figures of WAV files as a listener would judge them:
//   measure_audio FILE.wav [FROM_SECONDS [TO_SECONDS]]
//   measure_audio --dc FILE.wav ...        the DC offset of each file
// See audio_meter.hpp for what each figure means.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_meter.hpp"

using namespace ombrast::meter;

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--dc") {
        for (int i = 2; i < argc; ++i) {
            const Audio a = read_wav(argv[i]);
            if (a.channels == 0) {
                std::fprintf(stderr, "measure_audio: %s: not a 16-bit PCM WAV\n", argv[i]);
                return 1;
            }
            std::printf("%-40s dc %+.5f\n", argv[i], measure(a).dc);
        }
        return 0;
    }
    if (argc < 2 || argc > 4) {
        std::fputs("usage: measure_audio FILE.wav [FROM_SECONDS [TO_SECONDS]] | --dc FILE.wav ...\n", stderr);
        return 2;
    }
    Audio a = read_wav(argv[1]);
    if (a.channels == 0) {
        std::fprintf(stderr, "measure_audio: %s: not a 16-bit PCM WAV\n", argv[1]);
        return 1;
    }
    // Seconds that are not numbers mean the whole file, so no NaN becomes a sample count.
    const double seconds = static_cast<double>(a.frames()) / a.rate;
    double from = argc >= 3 ? std::atof(argv[2]) : 0.0;
    double to = argc >= 4 ? std::atof(argv[3]) : seconds;
    if (!std::isfinite(from)) from = 0.0;
    if (!std::isfinite(to)) to = seconds;
    from = std::clamp(from, 0.0, seconds);
    to = std::clamp(to, from, seconds);
    const auto first = static_cast<std::size_t>(from * a.rate);
    const auto last = static_cast<std::size_t>(to * a.rate);
    a = a.slice(first, last > first ? last - first : 0);
    const Figures f = measure(a);
    std::printf("seconds %.1f\nsilent_stretches %d\nsilent_share %.1f %%\nlongest_silence %.2f s\n"
                "integrated %.1f LUFS\nloudness_range %.1f LU\npeak %.3f\nclipped %ld\nat_ceiling %.1f %%\ncorrelation %.3f\ndc %+.5f\n",
                f.seconds, f.silent_stretches, 100 * f.silent_share, f.longest_silence, f.integrated_lufs,
                f.loudness_range, f.peak, f.clipped, 100 * f.ceiling_share, f.correlation, f.dc);
    return 0;
}
