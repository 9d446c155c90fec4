#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// Runs the program in a process of its own (fontconfig reads the locale once
// per process) on a copy of the game's data, with the locale variables
// unset but for those of locale().
class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::make_temp_dir("app");
        fs::copy(testing::generated_data_dir(), dir_ / "Data", fs::copy_options::recursive);
        for (const auto& shot : fs::directory_iterator(dir_ / "Data" / "Screens")) fs::remove(shot.path());
    }
    void TearDown() override { fs::remove_all(dir_); }

    void locale(const char* lang) { lang_ = lang; }

    int run(std::vector<std::string> args) {
        std::vector<std::string> words = {OMBRAST_EXECUTABLE, "--headless", "--data", (dir_ / "Data").string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
            if (lang_ != nullptr) setenv("LANG", lang_, 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The help screen's pixels: "Steuerung" clicked, F12, then the program ends.
    std::vector<std::uint8_t> help_picture(std::vector<std::string> args) {
        const fs::path script = dir_ / "help.txt";
        testing::write_file(script, "5 175 725 -\n10 175 725 L\n12 175 725 -\n20 175 725 - 88\n23 175 725 -\n");
        args.insert(args.end(), {"--input", script.string(), "--frames", "30"});
        EXPECT_EQ(run(args), 0);
        const fs::path shot = dir_ / "Data" / "Screens" / "Screen_0.png";
        const std::optional<platform::Image> picture = platform::png_load(shot.string());
        fs::remove(shot);
        EXPECT_TRUE(picture.has_value());
        return picture ? picture->rgba : std::vector<std::uint8_t>{};
    }

    fs::path dir_;
    const char* lang_ = nullptr;
};

// Pictures are compared under one locale each: fontconfig may pick other
// faces for another locale.
TEST_F(SettingsEndToEnd, EnglishComesFromTheOptionTheSettingOrTheLocale) {
    locale("en_US.UTF-8");
    const auto english = help_picture({"--lang", "en"});
    const auto german = help_picture({"--lang", "de"});
    EXPECT_FALSE(english == german);
    EXPECT_TRUE(help_picture({}) == english);  // from the locale
    locale(nullptr);
    const auto plain_german = help_picture({});
    EXPECT_TRUE(help_picture({"--lang", "de"}) == plain_german);  // German without any locale
    const auto plain_english = help_picture({"--lang", "en"});
    EXPECT_FALSE(plain_english == plain_german);
    testing::write_file(dir_ / "Data" / "Settings.txt", "language=en\r\n");
    EXPECT_TRUE(help_picture({}) == plain_english);               // from the setting
    EXPECT_TRUE(help_picture({"--lang", "de"}) == plain_german);  // the option wins over it
    locale("de_DE.UTF-8");
    testing::write_file(dir_ / "Data" / "Settings.txt", "language=de\r\n");
    const auto locale_german = help_picture({});
    EXPECT_FALSE(help_picture({"--lang", "en"}) == locale_german);
}

// The name typed after a lost endless game: a script types "yz" on the keys
// of a US keyboard (codes 21 and 44), whatever keyboard the player has set.
TEST_F(SettingsEndToEnd, AScriptTypesOnTheKeyboardItNames) {
    // The recorded endless game up to its "Game Over", then the two keys.
    const std::string recorded = testing::read_file(fs::path(OMBRAST_REPLAY_DIR) / "endless_game_over.rec");
    const fs::path trace = dir_ / "t.jsonl";
    EXPECT_EQ(run({"--input", (fs::path(OMBRAST_REPLAY_DIR) / "endless_game_over.rec").string(), "--trace",
                   trace.string()}),
              0);
    std::int64_t table_frame = -1;
    {
        std::ifstream in(trace);
        std::string line;
        while (table_frame < 0 && std::getline(in, line)) {
            const auto j = nlohmann::json::parse(line);
            if (j["game_state"] == 2) table_frame = j["frame"];
        }
    }
    ASSERT_GE(table_frame, 0);
    std::string until_table;  // the seed and every line before the table
    for (const std::string& line : platform::split_lines(recorded)) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9' && std::stoll(line) >= table_frame) break;
        until_table += line + "\n";
    }
    const std::int64_t f = table_frame + 5;
    const std::string keys = std::to_string(f) + " 512 384 - 21\n" + std::to_string(f + 3) + " 512 384 -\n" +
                             std::to_string(f + 6) + " 512 384 - 44\n" + std::to_string(f + 9) + " 512 384 -\n";
    const auto typed = [&](const std::string& layout_line, const std::string& settings) {
        testing::write_file(dir_ / "Data" / "Settings.txt", settings);
        std::string text = until_table;
        const std::size_t seed_end = text.find('\n', text.find("seed ")) + 1;
        text.insert(seed_end, layout_line);
        testing::write_file(dir_ / "s.txt", text + keys);
        EXPECT_EQ(run({"--replay", (dir_ / "s.txt").string(), "--frames", std::to_string(f + 12), "--trace",
                       trace.string()}),
                  0);
        std::ifstream in(trace);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        const nlohmann::json frame = nlohmann::json::parse(last);
        for (const auto& entry : frame["highscores"]) {
            if (entry["naming"] == 1) return entry["name"].get<std::string>();
        }
        return std::string("(no name typed)");
    };
    EXPECT_EQ(typed("layout qwerty\n", ""), "yz");
    EXPECT_EQ(typed("layout qwerty\n", "keyboard=azerty\r\n"), "yz");  // the script's keyboard, not the player's
    EXPECT_EQ(typed("", "keyboard=qwerty\r\n"), "zy");                 // none named: the German one
}

}  // namespace
}  // namespace ombrast
