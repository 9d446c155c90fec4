#pragma once
// Reads the WAV files of the sound effects, ours or dropped in by a player, into
// the mixer's format: mono 16-bit samples at sound_rate. Every size is checked
// before it is used and computed in 64 bits, so an odd or hostile file is
// refused with a reason instead of crashing the game or taking its memory.
//
// What plays: RIFF/WAVE with a `fmt ` chunk of PCM (8-bit unsigned, 16, 24 or
// 32-bit signed), IEEE float (32 or 64-bit) or WAVE_FORMAT_EXTENSIBLE with a
// PCM or float sub-format; 1 or 2 channels (stereo becomes the mean of the
// two); 8000..192000 Hz; at most max_wav_data_bytes of samples. A chunk that
// runs past the end of the file is cut there: the samples present play, in
// whole frames. Floats are clamped to [-1, 1], NaN and infinities are silence.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ombrast::platform {

constexpr std::uint32_t wav_min_rate = 8000;    // Hz
constexpr std::uint32_t wav_max_rate = 192000;  // Hz
// Bytes of sample data in the data chunk: a minute and a half of 16-bit stereo
// at 48 kHz, far more than any effect needs.
constexpr std::size_t max_wav_data_bytes = std::size_t{16} << 20;
// The whole file: the samples plus room for other chunks (names, cue points).
// (the size limit of FileKind::Sound).
constexpr std::size_t max_wav_file_bytes = std::size_t{32} << 20;

// Mono 16-bit samples at sound_rate (44100 Hz) from the bytes of a WAV file.
// Nothing, with the reason in why (no file name), for a file that is not a WAV
// the game can play. A valid file with an empty data chunk is a silent sound
// (an empty vector, not nothing). A file at 44100 Hz, mono, 16-bit comes out
// sample for sample; other rates are interpolated linearly to
// round(frames * 44100 / rate) samples.
// A file whose samples would take more than max_decoded_bytes once converted
// is refused before they are made.
std::optional<std::vector<std::int16_t>> decode_wav(std::span<const std::uint8_t> bytes, std::string& why,
                                                    std::uint64_t max_decoded_bytes = UINT64_MAX);

// Reads a regular file of at most max_wav_file_bytes and decodes it; empty when
// it cannot be read or decoded, with the reason in *why if given. A missing
// file is no fault (the sound is simply silent) and leaves *why empty.
std::vector<std::int16_t> load_wav(const std::string& path, std::string* why = nullptr,
                                   std::uint64_t max_decoded_bytes = UINT64_MAX);

}  // namespace ombrast::platform
