#include "platform/facade/sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files/image.hpp"
#include "platform/sound/wav_file.hpp"
#include "test_support.hpp"
#include "wav_writer.hpp"

namespace ombrast::platform {
namespace {

namespace fs = std::filesystem;

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// A recording that reaches its limit (4 GiB in the game; a few frames here)
// stops at the last whole frame, says so once and stays a valid WAV.
TEST(SoundRecording, StopsAtTheLastWholeFrameBeforeItsLimit) {
    const fs::path dir = ombrast::testing::make_temp_dir("recording");
    constexpr std::uint64_t frame_bytes = 2 * samples_per_frame * 2;
    SoundOptions options{.device = false, .record_path = (dir / "out.wav").string()};
    options.max_recorded_bytes = 3 * frame_bytes + frame_bytes / 2;
    std::string error;
    ombrast::testing::StderrCatcher said;
    auto sound = Sound::open(options, {}, nullptr, error);
    ASSERT_NE(sound, nullptr) << error;
    for (int frame = 0; frame < 10; ++frame) sound->end_frame();
    EXPECT_TRUE(sound->close(error)) << error;
    const std::string text = said.finish();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("out.wav"), std::string::npos) << text;
    const std::string wav = ombrast::testing::read_file(dir / "out.wav");
    ASSERT_EQ(wav.size(), 44 + 3 * frame_bytes);
    EXPECT_EQ(le32(wav, 40), 3 * frame_bytes) << "the data size is whole frames";
    EXPECT_EQ(le32(wav, 4), 36 + 3 * frame_bytes);
    fs::remove_all(dir);
}

// Decoded images and sounds have a budget; a file beyond it is refused with
// a reason before its pixels or samples are made.
TEST(DecodeBudget, RefusesWhatWouldPassIt) {
    const fs::path dir = ombrast::testing::make_temp_dir("budget");
    const auto png = png_encode(Image(64, 64));
    ombrast::testing::write_file(dir / "a.png", std::string(png->begin(), png->end()));
    std::string refusal;
    EXPECT_TRUE(png_load((dir / "a.png").string(), &refusal, 64 * 64 * 4).has_value());
    EXPECT_FALSE(png_load((dir / "a.png").string(), &refusal, 64 * 64 * 4 - 1).has_value());
    EXPECT_NE(refusal.find("decoded images"), std::string::npos) << refusal;

    // 8 kHz grows 5.5-fold at 44.1 kHz: 1000 frames become 5513 samples.
    const auto wav = ombrast::testing::wav_file({.rate = 8000}, std::vector<std::uint8_t>(2000, 0));
    std::string why;
    EXPECT_TRUE(decode_wav(wav, why, 5513 * 2).has_value()) << why;
    EXPECT_FALSE(decode_wav(wav, why, 5513 * 2 - 1).has_value());
    EXPECT_NE(why.find("decoded sounds"), std::string::npos) << why;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ombrast::platform
