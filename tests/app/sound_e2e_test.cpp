// The real executable, headless, recording what would have been heard with
// --audio-out: silent where nothing happens, sound right after every event,
// the same trace muted or not, and a replay that sounds byte for byte the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sound/mixer.hpp"
#include "screens/menu.hpp"
#include "test_support.hpp"
#include "wav_reader.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::samples_per_frame;

class SoundEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::make_temp_dir("sound-e2e");
        fs::copy(testing::generated_data_dir(), dir_ / "Data", fs::copy_options::recursive);
        fs::remove(dir_ / "Data" / "Highscore.txt");
        testing::write_file(dir_ / "s.txt", session());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Exit code of the game run in the temporary directory; stderr must stay empty.
    int run(std::vector<std::string> args) {
        std::vector<std::string> words = {OMBRAST_EXECUTABLE, "--headless"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const fs::path err_path = dir_ / "stderr.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(dir_.c_str()) != 0 || err < 0 || dup2(err, 2) < 0) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        EXPECT_EQ(testing::read_file(err_path), "");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Menu: tile 1 selected and started; the first wave's five still discs
    // never shoot, so after the banner the arena is quiet until the player
    // makes a ball at frame 400 and lets it go at frame 420.
    static std::string session() {
        const Box tile = tile_box(1);
        const std::string at = " " + std::to_string(tile.x + 50) + " " + std::to_string(tile.y + 50);
        return "seed 3\n0" + at + " -\n10" + at + " L\n13" + at + " -\n20" + at + " L\n23" + at +
               " -\n30 60 60 -\n400 60 60 L\n420 60 60 -\n";
    }

    static std::vector<nlohmann::json> trace_of(const std::string& file) {
        std::vector<nlohmann::json> frames;
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) frames.push_back(nlohmann::json::parse(line));
        return frames;
    }

    fs::path dir_;
};

constexpr int frames = 600;

TEST_F(SoundEndToEnd, SilentWhereNothingHappensHeardAfterEveryEvent) {
    // The effects alone: the music, which fills the quiet, is turned off.
    ASSERT_EQ(run({"--input", path("s.txt"), "--frames", std::to_string(frames), "--trace", path("t.jsonl"),
                   "--audio-out", path("a.wav"), "--music-volume", "0"}),
              0);
    const auto trace = trace_of(path("t.jsonl"));
    const testing::Wav wav = testing::read_wav(path("a.wav"));
    ASSERT_TRUE(wav.ok);
    ASSERT_EQ(wav.frames(), static_cast<std::size_t>(frames) * samples_per_frame) << "1/60 s per frame";
    const auto frame_rms = [&](int first, int count) {
        return testing::rms(wav, static_cast<std::size_t>(first) * samples_per_frame,
                            static_cast<std::size_t>(count) * samples_per_frame);
    };
    std::vector<int> heard;
    for (int f = 0; f < frames; ++f) {
        if (!trace[static_cast<std::size_t>(f)]["sounds"].empty()) heard.push_back(f);
    }
    // The clicks in the menu, the game's start and banner, the ball made and let go.
    ASSERT_GE(heard.size(), 5u);
    for (int f : heard) EXPECT_GT(frame_rms(f, 3), 100.0) << "frame " << f << " is heard";
    EXPECT_EQ(frame_rms(0, 10), 0.0) << "nothing before the first click, in frame 10";
    // Half a second after the banner's chime, nothing plays until the ball.
    const int quiet_from = heard[heard.size() - 3] + 60;
    ASSERT_LT(quiet_from, 380);
    EXPECT_EQ(frame_rms(quiet_from, 400 - quiet_from), 0.0);
    EXPECT_LT(testing::peak(wav), 32767);
}

TEST_F(SoundEndToEnd, MutedRunHasTheSameTraceAndIsSilent) {
    ASSERT_EQ(run({"--input", path("s.txt"), "--frames", "450", "--trace", path("a.jsonl"), "--audio-out",
                   path("a.wav")}),
              0);
    ASSERT_EQ(run({"--input", path("s.txt"), "--frames", "450", "--trace", path("b.jsonl"), "--audio-out",
                   path("b.wav"), "--mute"}),
              0);
    EXPECT_TRUE(testing::read_file(path("a.jsonl")) == testing::read_file(path("b.jsonl")));
    const testing::Wav loud = testing::read_wav(path("a.wav"));
    const testing::Wav muted = testing::read_wav(path("b.wav"));
    ASSERT_TRUE(loud.ok && muted.ok);
    EXPECT_EQ(muted.frames(), loud.frames());
    EXPECT_GT(testing::peak(loud), 0);
    EXPECT_EQ(testing::peak(muted), 0);
}

TEST_F(SoundEndToEnd, RecordedRunReplaysToTheSameTraceAndSound) {
    ASSERT_EQ(run({"--input", path("s.txt"), "--frames", "450", "--record", path("r.txt"), "--trace",
                   path("a.jsonl"), "--audio-out", path("a.wav")}),
              0);
    ASSERT_EQ(run({"--replay", path("r.txt"), "--frames", "450", "--trace", path("b.jsonl"), "--audio-out",
                   path("b.wav")}),
              0);
    const std::string a = testing::read_file(path("a.jsonl"));
    EXPECT_NE(a.find("\"sounds\":[{\"sound\":\"ball_create\""), std::string::npos);
    EXPECT_TRUE(a == testing::read_file(path("b.jsonl")));
    EXPECT_TRUE(testing::read_file(path("a.wav")) == testing::read_file(path("b.wav")));
}

}  // namespace
}  // namespace ombrast
