#include "platform/sound/wav_file.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/files.hpp"
#include "platform/sound/mixer.hpp"

namespace ombrast::platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xfffe;
constexpr std::size_t fmt_bytes = 16;             // the fields every fmt chunk has
constexpr std::size_t extensible_fmt_bytes = 40;  // ... and those that name the sub-format
// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE is the format code followed by
// these 14 bytes (KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share them).
constexpr std::uint8_t guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

enum class Encoding { unsigned_int, signed_int, ieee_float };

struct Format {
    Encoding encoding = Encoding::signed_int;
    std::size_t sample_bytes = 2;  // bytes of one sample of one channel
    std::size_t channels = 1;
    std::uint32_t rate = 0;        // frames per second

    std::size_t frame_bytes() const { return sample_bytes * channels; }
};

// The body of a chunk as far as the file holds it.
struct Chunk {
    Bytes body;
    bool found = false;
};

struct Chunks {
    Chunk fmt, data;
};

std::uint64_t read_le(Bytes b, std::size_t at, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = bytes; i-- > 0;) v = (v << 8) | b[at + i];
    return v;
}

bool has_id(Bytes b, std::size_t at, const char (&id)[5]) { return std::memcmp(b.data() + at, id, 4) == 0; }

// The first fmt and data chunks. The RIFF size is not trusted (writers that
// stream leave it 0 or 0xFFFFFFFF): the chunks are walked to the end of the file.
Chunks find_chunks(Bytes b) {
    Chunks found;
    const std::uint64_t end = b.size();
    for (std::uint64_t at = 12; at + 8 <= end;) {
        const std::uint64_t size = read_le(b, at + 4, 4);
        const std::uint64_t body = at + 8;
        const std::uint64_t present = std::min(size, end - body);
        Chunk* chunk = has_id(b, at, "fmt ") ? &found.fmt : has_id(b, at, "data") ? &found.data : nullptr;
        if (chunk != nullptr && !chunk->found) *chunk = Chunk{b.subspan(body, present), true};
        at = body + size + (size & 1);  // a chunk of odd size is padded to an even one
    }
    return found;
}

const char* format_name(std::uint64_t code) {
    switch (code) {
        case 0x0002: return " (Microsoft ADPCM)";
        case 0x0006: return " (A-law)";
        case 0x0007: return " (mu-law)";
        case 0x0011: return " (IMA ADPCM)";
        case 0x0055: return " (MP3)";
        case format_extensible: return " (extensible, of an unknown sub-format)";
        default: return "";
    }
}

std::string hex4(std::uint64_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(code >> shift) & 0xf];
    return s;
}

// The encoding, rate and channels of a fmt chunk the game can play.
std::optional<Format> read_format(const Chunk& fmt, std::string& why) {
    const Bytes f = fmt.body;
    if (f.size() < fmt_bytes) {
        why = "the fmt chunk is cut short";
        return std::nullopt;
    }
    std::uint64_t code = read_le(f, 0, 2);
    if (code == format_extensible) {
        if (f.size() < extensible_fmt_bytes) {
            why = "the extensible fmt chunk is cut short";
            return std::nullopt;
        }
        code = read_le(f, 24, 2);
        if (std::memcmp(f.data() + 26, guid_tail, sizeof guid_tail) != 0) code = format_extensible;
    }
    const std::uint64_t channels = read_le(f, 2, 2);
    const std::uint64_t rate = read_le(f, 4, 4);
    const std::uint64_t bits = read_le(f, 14, 2);
    if (code != format_pcm && code != format_float) {
        why = "the sample format " + hex4(code) + format_name(code) + " is neither PCM nor float";
        return std::nullopt;
    }
    const bool pcm_bits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (code == format_pcm ? !pcm_bits : bits != 32 && bits != 64) {
        why = std::to_string(bits) + "-bit " + (code == format_pcm ? "PCM" : "float") + " samples are not supported";
        return std::nullopt;
    }
    if (channels < 1 || channels > 2) {
        why = std::to_string(channels) + " channels; only mono and stereo play";
        return std::nullopt;
    }
    if (rate < wav_min_rate || rate > wav_max_rate) {
        why = "the sample rate " + std::to_string(rate) + " Hz is outside " + std::to_string(wav_min_rate) + ".." +
              std::to_string(wav_max_rate) + " Hz";
        return std::nullopt;
    }
    const Encoding encoding = code == format_float ? Encoding::ieee_float
                              : bits == 8          ? Encoding::unsigned_int
                                                   : Encoding::signed_int;
    return Format{encoding, static_cast<std::size_t>(bits / 8), static_cast<std::size_t>(channels),
                  static_cast<std::uint32_t>(rate)};
}

// A float sample on the 16-bit scale; NaN and infinities are silence.
double from_float(double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) * 32767.0 : 0.0; }

// One sample on the 16-bit scale (-32768..32767, fractions kept).
double sample_at(Bytes data, std::size_t at, const Format& f) {
    const std::uint64_t raw = read_le(data, at, f.sample_bytes);
    switch (f.encoding) {
        case Encoding::unsigned_int: return (static_cast<double>(raw) - 128.0) * 256.0;
        case Encoding::ieee_float:
            return f.sample_bytes == 4 ? from_float(std::bit_cast<float>(static_cast<std::uint32_t>(raw)))
                                       : from_float(std::bit_cast<double>(raw));
        case Encoding::signed_int: break;
    }
    // Sign-extend from the sample's width, then scale to 16 bits.
    const unsigned bits = static_cast<unsigned>(8 * f.sample_bytes);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    const auto value = static_cast<std::int64_t>((raw ^ sign) - sign);
    return std::ldexp(static_cast<double>(value), 16 - static_cast<int>(bits));
}

// One frame, stereo mixed to the mean of its two channels.
double frame_at(Bytes data, std::uint64_t frame, const Format& f) {
    const std::size_t at = static_cast<std::size_t>(frame) * f.frame_bytes();
    if (f.channels == 1) return sample_at(data, at, f);
    return (sample_at(data, at, f) + sample_at(data, at + f.sample_bytes, f)) / 2;
}

std::int16_t to_int16(double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))); }

// Output sample j lies at source frame j * rate / sound_rate, between two
// frames linearly; at sound_rate it is the frame itself, untouched.
// Samples at sound_rate for frames at the file's rate, rounded.
std::uint64_t resampled_count(std::uint64_t frames, const Format& f) {
    return (frames * sound_rate + f.rate / 2) / f.rate;
}

std::vector<std::int16_t> resample(Bytes data, std::uint64_t frames, const Format& f) {
    constexpr std::uint64_t out_rate = sound_rate;
    const std::uint64_t count = resampled_count(frames, f);
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    for (std::uint64_t j = 0; j < count; ++j) {
        const std::uint64_t position = j * f.rate;
        const std::uint64_t i = std::min(position / out_rate, frames - 1);
        const std::uint64_t rest = position % out_rate;
        const double a = frame_at(data, i, f);
        if (rest == 0) {
            out[j] = to_int16(a);
            continue;
        }
        const double b = frame_at(data, std::min(i + 1, frames - 1), f);
        out[j] = to_int16(a + (b - a) * (static_cast<double>(rest) / static_cast<double>(out_rate)));
    }
    return out;
}

// The game's own sounds are made in the mixer's format: their samples are
// taken as they are, which is what the general path gives them too, only
// without working each one out in floating point.
bool is_mixers_own(const Format& f) {
    return f.encoding == Encoding::signed_int && f.sample_bytes == 2 && f.channels == 1 && f.rate == sound_rate;
}

std::vector<std::int16_t> copied(Bytes data, std::uint64_t frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto low = static_cast<std::uint16_t>(data[2 * i]);
        const auto high = static_cast<std::uint16_t>(data[2 * i + 1]);
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::int16_t>> decode_wav(std::span<const std::uint8_t> bytes, std::string& why,
                                                    std::uint64_t max_decoded_bytes) {
    if (bytes.size() < 12 || !has_id(bytes, 0, "RIFF") || !has_id(bytes, 8, "WAVE")) {
        why = "not a WAV file (no RIFF WAVE header)";
        return std::nullopt;
    }
    const Chunks chunks = find_chunks(bytes);
    if (!chunks.fmt.found) {
        why = "the WAV file has no fmt chunk";
        return std::nullopt;
    }
    const std::optional<Format> format = read_format(chunks.fmt, why);
    if (!format) return std::nullopt;
    if (!chunks.data.found) {
        why = "the WAV file has no data chunk";
        return std::nullopt;
    }
    const Bytes data = chunks.data.body;
    if (data.size() > max_wav_data_bytes) {
        why = "the sample data is larger than " + std::to_string(max_wav_data_bytes >> 20) + " MiB";
        return std::nullopt;
    }
    const std::uint64_t frames = data.size() / format->frame_bytes();  // a last, partial frame is dropped
    if (frames == 0) return std::vector<std::int16_t>{};
    if (resampled_count(frames, *format) * sizeof(std::int16_t) > max_decoded_bytes) {
        why = "its samples would take more than the " + std::to_string(max_decoded_bytes >> 20) +
              " MiB left for decoded sounds";
        return std::nullopt;
    }
    if (is_mixers_own(*format)) return copied(data, frames);
    return resample(data, frames, *format);
}

std::vector<std::int16_t> load_wav(const std::string& path, std::string* why, std::uint64_t max_decoded_bytes) {
    std::string reason;
    std::optional<std::vector<std::int16_t>> samples;
    const OutsideFile file = read_outside_file(path, FileKind::Sound);
    if (file.read()) {
        const Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size());
        samples = decode_wav(bytes, reason, max_decoded_bytes);
    } else if (file.status == OutsideFile::Status::Refused) {
        reason = file.reason;  // a missing file is no fault: the sound is silent
    }
    if (why != nullptr) *why = samples ? std::string() : reason;
    return samples ? std::move(*samples) : std::vector<std::int16_t>{};
}

}  // namespace ombrast::platform
