#include "screens/screenshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "platform/files/image.hpp"
#include "screens/controls_screen.hpp"
#include "screens/highscore_table.hpp"
#include "screens/menu.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::scan::f12;

using testing::write_file;

std::size_t entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

enum class Slot { Taken, Empty, Directory };

struct NameCase {
    std::vector<std::pair<int, Slot>> present;
    const char* expected;
};

// Numbering goes on after the highest number present, whatever that name
// holds; gaps are not filled, so a shot never needs a probe per older shot.
TEST(NextScreenshotName, TakesTheNumberAfterTheHighestPresent) {
    const std::vector<NameCase> cases{
        {{}, "Screens\\Screen_0.png"},
        {{{0, Slot::Taken}}, "Screens\\Screen_1.png"},
        {{{0, Slot::Taken}, {2, Slot::Taken}}, "Screens\\Screen_3.png"},
        {{{0, Slot::Taken}, {1, Slot::Taken}, {2, Slot::Taken}}, "Screens\\Screen_3.png"},
        {{{0, Slot::Empty}, {1, Slot::Taken}}, "Screens\\Screen_2.png"},
        {{{0, Slot::Taken}, {1, Slot::Directory}}, "Screens\\Screen_2.png"},
        {{{1, Slot::Taken}}, "Screens\\Screen_2.png"},
        {{{199999, Slot::Taken}, {7, Slot::Taken}}, "Screens\\Screen_200000.png"},
    };
    for (const NameCase& c : cases) {
        const fs::path dir = testing::make_temp_dir("shots");
        fs::create_directory(dir / "Screens");
        for (const auto& [n, slot] : c.present) {
            const fs::path path = dir / "Screens" / ("Screen_" + std::to_string(n) + ".png");
            if (slot == Slot::Directory) fs::create_directory(path);
            else write_file(path, slot == Slot::Taken ? "png" : "");
        }
        write_file(dir / "Screens" / "Screen_x.png", "not numbered");
        write_file(dir / "Screens" / "Screen_5.png.txt", "not a shot");
        EXPECT_EQ(next_screenshot_name(platform::Files(dir)), c.expected);
        fs::remove_all(dir);
    }
}

// Cell k of the test's digit strips has its own colour, so the picture tells
// which digit was drawn where.
platform::Image strip(int cells) {
    platform::Image image(cells * 25, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int k = x / 25;
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(40 + 20 * k);
            p[1] = 120;
            p[2] = static_cast<std::uint8_t>(200 - 10 * k);
            p[3] = 255;
        }
    }
    return image;
}

platform::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    platform::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    }
    return image;
}

class ScreenshotTest : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("screenshot");
    fs::path screens = dir / "Screens";

    void TearDown() override { fs::remove_all(dir); }

    // F12 goes down in one frame and up in the next; the step runs in both.
    template <typename Frame>
    void press_f12(Game& game, Frame run_frame) {
        platform::InputFrame down;
        down.keys.set(f12);
        game.input.feed(down);
        run_frame(game);
        game.input.feed({});
        run_frame(game);
    }
    static void bare_step(Game& game) {
        game.input.examine_keyboard();
        screenshot_step(game);
    }
};

TEST_F(ScreenshotTest, WithoutAScreensFolderNothingIsWrittenAndTheGameGoesOn) {
    testing::HeadlessGame game(dir);
    press_f12(*game, bare_step);
    EXPECT_EQ(entries_in(dir), 0u);
    fs::create_directory(screens);  // the next shot finds the folder
    press_f12(*game, bare_step);
    EXPECT_TRUE(fs::exists(screens / "Screen_0.png"));
}

// A full disk: the shot fails part way, leaves no file (not even an empty
// one) and its number stays free for the next shot.
TEST_F(ScreenshotTest, AFailedWriteLeavesNoFileAndTheNumberFree) {
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    {
        const testing::FileSizeLimit full_disk(64);
        press_f12(*game, bare_step);
    }
    EXPECT_EQ(entries_in(screens), 0u);
    press_f12(*game, bare_step);
    EXPECT_TRUE(platform::png_load((screens / "Screen_0.png").string()).has_value());
    EXPECT_EQ(entries_in(screens), 1u);
}

// Every failed shot says one line with the path that failed; the game goes on.
TEST_F(ScreenshotTest, EveryFailedShotSaysOneLineNamingThePath) {
    testing::HeadlessGame game(dir);
    testing::StderrCatcher missing_folder;
    press_f12(*game, bare_step);
    std::string said = missing_folder.finish();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find((screens / "Screen_0.png").string()), std::string::npos) << said;

    fs::create_directory(screens);
    testing::StderrCatcher full_disk_said;
    {
        const testing::FileSizeLimit full_disk(64);
        press_f12(*game, bare_step);
    }
    said = full_disk_said.finish();
    EXPECT_EQ(said.rfind("ombrast: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(entries_in(screens), 0u);
}

// A replay (the file of a stranger, perhaps) writes no screenshots unless asked.
TEST_F(ScreenshotTest, AReplaySavesNoShotUnlessAsked) {
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    game->save_screenshots = false;
    for (int i = 0; i < 3; ++i) press_f12(*game, bare_step);
    EXPECT_EQ(entries_in(screens), 0u);
    game->save_screenshots = true;
    press_f12(*game, bare_step);
    EXPECT_EQ(entries_in(screens), 1u);
}

// Two games taking 200 shots each into one folder: 400 files, no number
// taken twice (each claims its number by exclusive creation). The shots are
// small stand-ins: encoding real frames would only make the test slow.
TEST_F(ScreenshotTest, TwoGamesShootingAtOnceNeverTakeOneNumber) {
    constexpr int shots = 200;
    fs::create_directory(screens);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            const platform::Files files(dir);
            std::int64_t next = -1;
            int saved = 0;
            for (int i = 0; i < shots; ++i) saved += save_screenshot_file(files, next, "png").empty() ? 0 : 1;
            _exit(saved == shots ? 0 : 1);
        }
        ASSERT_GT(child, 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(entries_in(screens), 2u * shots);
    for (int n = 0; n < 2 * shots; ++n) {
        ASSERT_TRUE(fs::is_regular_file(screens / ("Screen_" + std::to_string(n) + ".png"))) << n;
    }
}

TEST_F(ScreenshotTest, OnlyTheReleaseOfF12TakesAShot) {
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    platform::InputFrame down;
    down.keys.set(f12);
    for (int i = 0; i < 3; ++i) {
        game->input.feed(down);
        bare_step(*game);
    }
    EXPECT_EQ(entries_in(screens), 0u);
    game->input.feed({});
    bare_step(*game);
    bare_step(*game);
    EXPECT_EQ(entries_in(screens), 1u);
}

// What is there is never written over: an empty file, a directory or a
// dangling link (which would create a file elsewhere) keeps its number.
TEST_F(ScreenshotTest, NothingPresentIsOverwrittenAndEveryShotTakesANewNumber) {
    fs::create_directory(screens);
    write_file(screens / "Screen_0.png", "");
    fs::create_directory(screens / "Screen_1.png");
    fs::create_symlink(dir / "outside.png", screens / "Screen_3.png");
    testing::HeadlessGame game(dir);
    game->next_screenshot = 2;  // as if a shot of this run had taken 1, and 3 was made since
    press_f12(*game, bare_step);
    press_f12(*game, bare_step);
    EXPECT_EQ(testing::read_file(screens / "Screen_0.png"), "");
    EXPECT_TRUE(fs::is_directory(screens / "Screen_1.png"));
    EXPECT_TRUE(platform::png_load((screens / "Screen_2.png").string()).has_value());
    EXPECT_TRUE(fs::is_symlink(screens / "Screen_3.png"));
    EXPECT_FALSE(fs::exists(dir / "outside.png")) << "nothing is written through the link";
    EXPECT_TRUE(platform::png_load((screens / "Screen_4.png").string()).has_value());
    EXPECT_EQ(entries_in(screens), 5u);
}

TEST_F(ScreenshotTest, F12OnTheHelpScreenSavesThePageAsDrawn) {
    fs::create_directory(screens);
    ASSERT_TRUE(platform::png_save((dir / "Score.png").string(), strip(10)));
    ASSERT_TRUE(platform::png_save((dir / "Life.png").string(), strip(11)));
    ASSERT_TRUE(platform::png_save((dir / "Player.png").string(), solid(32, 32, 0, 0, 255)));
    testing::HeadlessGame game(dir);
    startup(*game);
    game->game_state = GameState::Controls;
    press_f12(*game, controls_frame);

    const auto shot = platform::png_load((screens / "Screen_0.png").string());
    ASSERT_TRUE(shot.has_value());
    const platform::Image frame = game->screen.read_screen();
    ASSERT_EQ(shot->width, 1024);
    ASSERT_EQ(shot->height, 768);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            for (int c = 0; c < 3; ++c) ASSERT_EQ(shot->at(x, y)[c], frame.at(x, y)[c]) << x << "," << y;
        }
    }

    // White text of "Leben" at (200, 10).
    bool white = false;
    for (int y = 10; y < 50 && !white; ++y) {
        for (int x = 200; x < 300 && !white; ++x) {
            const std::uint8_t* p = shot->at(x, y);
            white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    }
    EXPECT_TRUE(white);
    // The sample digits: each cell shows its digit's colour.
    const auto expect_cell = [&](int position, int cell, int y) {
        const std::uint8_t* p = shot->at(position * 25 + 12, y + 25);
        EXPECT_EQ(p[0], 40 + 20 * cell) << "position " << position << " at y " << y;
        EXPECT_EQ(p[2], 200 - 10 * cell) << "position " << position << " at y " << y;
    };
    const int score_cells[] = {2, 3, 7};
    for (int i = 0; i < 3; ++i) expect_cell(i, score_cells[i], 60);
    const int life_cells[] = {0, 8, 6, 10, 1, 0, 0};
    for (int i = 0; i < 7; ++i) expect_cell(i, life_cells[i], 5);
    // The player figure, turned about its centre at (528, 200).
    const std::uint8_t* centre = shot->at(528, 200);
    EXPECT_GT(centre[2], 200);
    EXPECT_LT(centre[0], 50);
}

TEST_F(ScreenshotTest, F12OnTheHighscoreScreenSavesAShot) {
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    game->game_state = GameState::Highscores;
    enter_highscores(*game);
    press_f12(*game, highscores_frame);
    EXPECT_TRUE(platform::png_load((screens / "Screen_0.png").string()).has_value());
}

TEST_F(ScreenshotTest, F12OnTheMenuTakesNoShot) {
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    press_f12(*game, menu_frame);
    EXPECT_EQ(entries_in(screens), 0u);
}

// An installed game keeps its screenshots among the player's own files, and
// tells on stdout where each one went.
TEST_F(ScreenshotTest, ShotsGoToThePlayersFilesAndTheirPathIsPrinted) {
    const fs::path player = dir / "player";
    fs::create_directories(player / "Screens");
    fs::create_directory(screens);
    testing::HeadlessGame game(dir);
    game->player_files = platform::Files(player);
    ::testing::internal::CaptureStdout();
    press_f12(*game, bare_step);
    press_f12(*game, bare_step);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, (player / "Screens/Screen_0.png").string() + "\n" + (player / "Screens/Screen_1.png").string() + "\n");
    EXPECT_EQ(entries_in(player / "Screens"), 2u);
    EXPECT_EQ(entries_in(screens), 0u);

    // A failed save is not announced.
    fs::remove_all(player / "Screens");
    ::testing::internal::CaptureStdout();
    press_f12(*game, bare_step);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}


}  // namespace
}  // namespace ombrast
