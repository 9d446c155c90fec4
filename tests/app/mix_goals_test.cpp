// The mix as a player hears it, measured on the recorded endless game and
// the boss fight replayed with --audio-out: while the game runs no half
// second falls silent, the whole sits about -16 LUFS with the music well
// under the effects, nothing clips and the limiter is hardly ever reached.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_meter.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

class MixGoals : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dir_ = testing::make_temp_dir("mix-goals");
        fs::copy(testing::generated_data_dir(), dir_ / "Data", fs::copy_options::recursive);
        fs::remove(dir_ / "Data" / "Highscore.txt");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The replay headless with --audio-out (and whatever else is asked), exit code.
    int replay(const std::string& wav, std::vector<std::string> more) {
        std::vector<std::string> words = {OMBRAST_EXECUTABLE,
                                          "--headless",
                                          "--data",
                                          (dir_ / "Data").string(),
                                          "--replay",
                                          std::string(OMBRAST_REPLAY_DIR) + "/" + GetParam() + ".rec",
                                          "--audio-out",
                                          (dir_ / wav).string()};
        words.insert(words.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // First and one past the last frame the game is played in.
    std::pair<std::size_t, std::size_t> playing_frames() const {
        std::ifstream in(dir_ / "t.jsonl");
        std::string line;
        std::size_t frame = 0, first = 0, last = 0;
        bool seen = false;
        for (; std::getline(in, line); ++frame) {
            if (line.find("\"game_state\":1,") == std::string::npos) continue;
            if (!seen) first = frame;
            seen = true;
            last = frame + 1;
        }
        return {first, last};
    }

    meter::Audio game_part(const std::string& wav, std::pair<std::size_t, std::size_t> frames) const {
        return meter::read_wav((dir_ / wav).string()).slice(frames.first * 735, (frames.second - frames.first) * 735);
    }

    fs::path dir_;
};

TEST_P(MixGoals, NoSilenceAboutMinus16LufsMusicUnderTheEffects) {
    ASSERT_EQ(replay("mix.wav", {"--trace", (dir_ / "t.jsonl").string()}), 0);
    ASSERT_EQ(replay("music.wav", {"--effects-volume", "0"}), 0);
    ASSERT_EQ(replay("effects.wav", {"--music-volume", "0"}), 0);
    const auto frames = playing_frames();
    ASSERT_GT(frames.second, frames.first + 600) << "ten seconds of play at least";
    const meter::Figures mix = meter::measure(game_part("mix.wav", frames));
    EXPECT_EQ(mix.silent_stretches, 0) << "the longest: " << mix.longest_silence << " s";
    EXPECT_NEAR(mix.integrated_lufs, -16.0, 2.0);
    EXPECT_EQ(mix.clipped, 0);
    EXPECT_LT(mix.ceiling_share, 0.02) << "the limiter rarely reached";
    const double under = meter::integrated_loudness(game_part("effects.wav", frames)) -
                         meter::integrated_loudness(game_part("music.wav", frames));
    EXPECT_GE(under, 6.0) << "the music stays a bed under the effects";
    EXPECT_LE(under, 10.0) << "but is heard";
}

INSTANTIATE_TEST_SUITE_P(Replays, MixGoals, ::testing::Values("endless_game_over", "boss_fight"));

}  // namespace
}  // namespace ombrast
