#pragma once
// Builds WAV files in memory, in any of the layouts the reader meets in the
// wild (other formats, sizes that lie, chunks around the data), so tests and
// fuzz seeds need no files on disk.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ombrast::testing {

using WavBytes = std::vector<std::uint8_t>;

struct WavLayout {
    std::uint16_t format = 1;      // fmt code: 1 PCM, 3 float, 2 ADPCM, 0xFFFE extensible
    std::uint16_t sub_format = 1;  // the sub-format of an extensible one
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;    // Hz
    std::uint16_t bits = 16;       // per sample of one channel
    std::optional<std::uint32_t> riff_size = std::nullopt;  // declared sizes, when not the true ones
    std::optional<std::uint32_t> data_size = std::nullopt;
    WavBytes before_data = {};     // whole chunks (id, size, body) between fmt and data
};

inline void put_le(WavBytes& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

inline void put_id(WavBytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// One chunk with its pad byte when its size is odd.
inline WavBytes wav_chunk(const char* id, const WavBytes& body) {
    WavBytes b;
    put_id(b, id);
    put_le(b, body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) b.push_back(0);
    return b;
}

inline WavBytes wav_file(const WavLayout& w, const WavBytes& data) {
    const bool extensible = w.format == 0xfffe;
    WavBytes fmt;
    put_le(fmt, w.format, 2);
    put_le(fmt, w.channels, 2);
    put_le(fmt, w.rate, 4);
    const std::uint32_t block = w.channels * w.bits / 8u;
    put_le(fmt, std::uint64_t{w.rate} * block, 4);
    put_le(fmt, block, 2);
    put_le(fmt, w.bits, 2);
    if (extensible) {
        put_le(fmt, 22, 2);      // bytes that follow
        put_le(fmt, w.bits, 2);  // valid bits
        put_le(fmt, w.channels == 2 ? 3 : 4, 4);  // speakers: front left and right, or centre
        put_le(fmt, w.sub_format, 2);
        for (const int x : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}) {
            fmt.push_back(static_cast<std::uint8_t>(x));
        }
    }
    WavBytes body;
    put_id(body, "WAVE");
    const WavBytes fmt_chunk = wav_chunk("fmt ", fmt);
    body.insert(body.end(), fmt_chunk.begin(), fmt_chunk.end());
    body.insert(body.end(), w.before_data.begin(), w.before_data.end());
    put_id(body, "data");
    put_le(body, w.data_size.value_or(static_cast<std::uint32_t>(data.size())), 4);
    body.insert(body.end(), data.begin(), data.end());
    WavBytes b;
    put_id(b, "RIFF");
    put_le(b, w.riff_size.value_or(static_cast<std::uint32_t>(body.size())), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Sample bytes: integers of the given width, little-endian, or floats.
inline WavBytes pcm_samples(int bits, std::initializer_list<std::int64_t> samples) {
    WavBytes b;
    for (const std::int64_t s : samples) put_le(b, static_cast<std::uint64_t>(s), bits / 8);
    return b;
}

inline WavBytes float_samples(std::initializer_list<float> samples) {
    WavBytes b;
    for (const float s : samples) put_le(b, std::bit_cast<std::uint32_t>(s), 4);
    return b;
}

inline WavBytes double_samples(std::initializer_list<double> samples) {
    WavBytes b;
    for (const double s : samples) put_le(b, std::bit_cast<std::uint64_t>(s), 8);
    return b;
}

}  // namespace ombrast::testing
