/*
 * Checks that WAV data of many layouts becomes mono 16-bit samples at 44100 Hz, or is refused with
 * a reason. One table pairs files built in memory with the exact samples or with part of the
 * refusal; a second checks only the length and level after a change of rate. The last test goes
 * through real files in a temporary directory, where a missing file must be told apart from a
 * broken one.
 */
#include "platform/sound/wav_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "wav_writer.hpp"

namespace ombrast::platform {
namespace {

namespace fs = std::filesystem;
using testing::double_samples;
using testing::float_samples;
using testing::pcm_samples;
using testing::wav_chunk;
using testing::wav_file;
using testing::WavBytes;
using testing::WavLayout;
using Samples = std::vector<std::int16_t>;

struct DecodeCase {
    const char* name;
    WavBytes bytes;
    // An empty list is not the same as nothing: it means the file is accepted and holds no
    // samples.
    std::optional<Samples> expected;  // nothing: refused
    // An empty string is found in every text, so a refused row must fill this in for its reason to
    // be checked at all.
    const char* reason = "";          // a refusal's reason contains this
};

// The sizes written in the header stay as they were, so the result claims more bytes than it has.
// The parameter is a copy, and the caller's bytes are left alone.
WavBytes cut(WavBytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// The file with another code in its fmt chunk's format field (bytes 20 and 21).
WavBytes with_format_code(WavBytes b, std::uint16_t code) {
    // WAV fields are little-endian, low byte first: 0xfffe is stored as 0xfe, 0xff. The chunk
    // keeps its length of 16 bytes, too short for the sub-format an extensible file needs.
    b[20] = static_cast<std::uint8_t>(code & 0xff);
    b[21] = static_cast<std::uint8_t>(code >> 8);
    return b;
}

// The expected values follow from the scaling. 8-bit is (v - 128) * 256, so 255 gives 32512.
// 24-bit is divided by 256 with halves away from zero: 0x000080 is 0.5 and gives 1, while 0x7fffff
// would round to 32768 and is held at 32767. Floats are multiplied by 32767, so 0.5 is 16383.5 and
// gives 16384, and -1 gives -32767.
std::vector<DecodeCase> decode_cases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Even steps of 1000 make interpolated midpoints easy to see: at 22050 Hz they are 500 and
    // 1500, and the last sample repeats because none follows it. The six bytes also explain the
    // cut at 44 + 5: five data bytes hold two whole samples and an odd byte that is dropped.
    const WavBytes three = pcm_samples(16, {0, 1000, 2000});
    return {
        {"44100 Hz mono 16-bit is untouched", wav_file({}, pcm_samples(16, {0, -1, 1, 32767, -32768, 12345, -54})),
         Samples{0, -1, 1, 32767, -32768, 12345, -54}},
        // (-32768 + 32767) / 2 = -0.5 and (-3 + 0) / 2 = -1.5 round away from zero.
        {"stereo is the mean of the channels", wav_file({.channels = 2}, pcm_samples(16, {100, 300, -32768, 32767, -3, 0})),
         Samples{200, -1, -2}},
        {"8-bit is unsigned", wav_file({.bits = 8}, pcm_samples(8, {0, 128, 255, 129})), Samples{-32768, 0, 32512, 256}},
        {"24-bit keeps its top 16 bits, rounded",
         wav_file({.bits = 24}, pcm_samples(24, {0x7fffff, 0x800000, 0x000080, 0xffff80, 0x123456})),
         Samples{32767, -32768, 1, -1, 0x1234}},
        {"32-bit keeps its top 16 bits, rounded",
         wav_file({.bits = 32}, pcm_samples(32, {0x7fffffff, 0x80000000, 0x00010000, 0x00008000})),
         Samples{32767, -32768, 1, 1}},
        {"float 32: NaN and infinities are silence, beyond 1 is clamped",
         wav_file({.format = 3, .bits = 32}, float_samples({0.5f, nan, 2.0f, -inf, -1.0f, inf, -7.0f})),
         Samples{16384, 0, 32767, 0, -32767, 0, -32767}},
        {"float 64", wav_file({.format = 3, .bits = 64}, double_samples({-0.25, 1.0, std::nan("")})),
         Samples{-8192, 32767, 0}},
        {"22050 Hz is doubled, interpolated", wav_file({.rate = 22050}, three),
         Samples{0, 500, 1000, 1500, 2000, 2000}},
        {"1 Hz", wav_file({.rate = 1}, three), std::nullopt, "sample rate 1 Hz"},
        {"0 Hz", wav_file({.rate = 0}, three), std::nullopt, "sample rate 0 Hz"},
        {"1 MHz", wav_file({.rate = 1000000}, three), std::nullopt, "sample rate 1000000 Hz"},
        {"an empty data chunk is silence", wav_file({}, {}), Samples{}},
        {"less than a frame is silence", wav_file({.channels = 2}, pcm_samples(8, {1, 2, 3})), Samples{}},
        {"sizes of 0xFFFFFFFF: what is there plays, in whole frames",
         cut(wav_file({.riff_size = 0xffffffff, .data_size = 0xffffffff}, three), 44 + 5),
         Samples{0, 1000}},
        {"a chunk of odd size is padded",
         wav_file({.before_data = wav_chunk("LIST", {1, 2, 3})}, three), Samples{0, 1000, 2000}},
        {"a chunk of 0xFFFFFFFF before the data hides it",
         wav_file({.before_data = {'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0xff}}, three), std::nullopt, "no data chunk"},
        {"8 channels", wav_file({.channels = 8}, pcm_samples(16, {1, 2, 3, 4, 5, 6, 7, 8})), std::nullopt,
         "8 channels"},
        {"no channel", wav_file({.channels = 0}, three), std::nullopt, "0 channels"},
        {"a cut fmt chunk", cut(wav_file({}, three), 12 + 8 + 10), std::nullopt, "fmt chunk is cut short"},
        {"no fmt chunk", cut(wav_file({}, three), 12), std::nullopt, "no fmt chunk"},
        {"no RIFF header", WavBytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt, "not a WAV"},
        {"ADPCM", wav_file({.format = 2, .bits = 4}, three), std::nullopt, "ADPCM"},
        {"mu-law", wav_file({.format = 7, .bits = 8}, three), std::nullopt, "mu-law"},
        {"12-bit PCM", wav_file({.bits = 12}, three), std::nullopt, "12-bit PCM"},
        {"16-bit float", wav_file({.format = 3, .bits = 16}, three), std::nullopt, "16-bit float"},
        {"extensible PCM", wav_file({.format = 0xfffe, .channels = 2}, pcm_samples(16, {10, 20, -7, -7})),
         Samples{15, -7}},
        {"extensible float", wav_file({.format = 0xfffe, .sub_format = 3, .bits = 32}, float_samples({-0.5f})),
         Samples{-16384}},
        {"extensible ADPCM", wav_file({.format = 0xfffe, .sub_format = 2}, three), std::nullopt, "ADPCM"},
        {"an extensible fmt chunk of 16 bytes", with_format_code(wav_file({}, three), 0xfffe), std::nullopt,
         "extensible fmt chunk is cut short"},
        {"sample data over 16 MiB", wav_file({}, WavBytes(max_wav_data_bytes + 2)), std::nullopt, "larger than 16 MiB"},
    };
}

TEST(WavFile, DecodesWhatPlaysAndRefusesTheRestWithAReason) {
    for (const DecodeCase& c : decode_cases()) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto samples = decode_wav(c.bytes, why);
        if (c.expected) {
            // Must stop here on failure, since the next line dereferences the result. An ASSERT
            // leaves the whole test, so the rows after it are not run.
            ASSERT_TRUE(samples.has_value()) << why;
            EXPECT_EQ(*samples, *c.expected);
        } else {
            ASSERT_FALSE(samples.has_value());
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

// Lengths round to the nearest sample: 10 frames at 8000 Hz are 55.125 and give 55, 1000 at 192000
// Hz are 229.69 and give 230. A single frame at 96000 Hz is 0.46 of a sample, so the file is
// accepted but comes out empty.
TEST(WavFile, OtherRatesGiveTheRoundedLengthAt44100Hz) {
    struct LengthCase {
        std::uint32_t rate;
        std::size_t frames;
        std::size_t samples;  // round(frames * 44100 / rate)
    };
    for (const LengthCase c : {LengthCase{8000, 10, 55}, {11025, 3, 12}, {48000, 3, 3}, {48000, 160, 147},
                               {96000, 1, 0}, {96000, 2, 1}, {192000, 1000, 230}, {8000, 1, 6}}) {
        SCOPED_TRACE(c.rate);
        std::string why;
        // With 8-bit mono a frame is one byte, so the number of bytes is the number of frames.
        const auto samples = decode_wav(wav_file({.rate = c.rate, .bits = 8}, WavBytes(c.frames, 200)), why);
        ASSERT_TRUE(samples.has_value()) << why;
        EXPECT_EQ(samples->size(), c.samples);
        // Holds up to the last sample: reading zeros past the end of the input while interpolating
        // would bend the tail away from 72 * 256 = 18432.
        for (const std::int16_t s : *samples) EXPECT_EQ(s, (200 - 128) * 256) << "a constant stays constant";
    }
}

// GoogleTest makes a new fixture for each test and runs TearDown even after a failed ASSERT, so
// the directory and all in it are removed either way.
class WavLoadTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::make_temp_dir("wav_file"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(WavLoadTest, ReadsAFileAndNamesWhyOneIsLeftOutExceptWhenMissing) {
    const WavBytes good = wav_file({}, pcm_samples(16, {5, -5}));
    // Built from a pair of iterators because the bytes contain zeros, at which a C string would
    // end.
    testing::write_file(dir_ / "good.wav", std::string(good.begin(), good.end()));
    testing::write_file(dir_ / "text.wav", "not a wav at all");
    // A path that exists but is no file must give a reason, unlike one that does not exist.
    fs::create_directory(dir_ / "dir.wav");
    struct LoadCase {
        const char* name;
        Samples expected;
        const char* reason;  // empty: none
    };
    for (const LoadCase& c : {LoadCase{"good.wav", {5, -5}, ""}, {"missing.wav", {}, ""},
                              {"text.wav", {}, "not a WAV"}, {"dir.wav", {}, "directory"}}) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that load_wav clears the text when it has nothing to report,
        // both for a good file and for a missing one.
        std::string why = "stale";
        EXPECT_EQ(load_wav((dir_ / c.name).string(), &why), c.expected);
        if (*c.reason == '\0') {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_EQ(why.find(c.name), std::string::npos) << "the caller names the file";
        }
    }
}

}  // namespace
}  // namespace ombrast::platform
