// Sound effects as anyone may have dropped them in: a WAV that decodes stays
// within what its sample data can give at 44100 Hz, one that is refused says
// why, and the decoded samples written as a 44100 Hz mono 16-bit WAV read back
// sample for sample.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_check.hpp"
#include "platform/sound/wav_file.hpp"
#include "wav_writer.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto samples = platform::decode_wav(std::span(data, size), why);
    if (!samples) {
        fuzz::check(!why.empty(), "a refused file says why");
        return 0;
    }
    // The most samples: one byte a frame at the lowest rate, stretched to 44100 Hz.
    fuzz::check(samples->size() <= size * 44100 / platform::wav_min_rate + 1, "the samples come from the file's data");
    testing::WavBytes pcm;
    for (const std::int16_t s : *samples) testing::put_le(pcm, static_cast<std::uint16_t>(s), 2);
    const testing::WavBytes again = testing::wav_file({}, pcm);
    std::string why_again;
    const auto reread = platform::decode_wav(again, why_again);
    fuzz::check(reread && *reread == *samples, "44100 Hz mono 16-bit reads back sample for sample");
    return 0;
}
