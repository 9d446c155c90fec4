// Where a run of the real program finds its data and puts the player's files:
// never into an installed data directory or the working directory. Without a
// data directory the run ends before anything is written; with no writable
// place for the player's files every save says so in one line and the game
// plays on.
#include "app/game_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// The menu's "Highscore" button, F12, Esc (saves the table) and Esc (quits).
constexpr const char* highscore_visit =
    "10 510 725 -\n11 510 725 L\n14 510 725 -\n30 510 725 - 88\n33 510 725 -\n"
    "50 510 725 - 1\n53 510 725 -\n70 510 725 - 1\n73 510 725 -\n";

// Every entry of a tree with its size, so a write shows.
std::vector<std::string> snapshot(const fs::path& dir) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        entries.push_back(e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "dir"));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

class GameFilesRun : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(root_); }

    // A copy of the program at root/<where>/ombrast.
    fs::path program_in(const fs::path& where) {
        fs::create_directories(root_ / where);
        fs::copy_file(OMBRAST_EXECUTABLE, root_ / where / "ombrast");
        return root_ / where / "ombrast";
    }
    testing::ProgramRun run(const fs::path& program, std::vector<std::string> args, testing::EnvChanges env) {
        args.insert(args.begin(), program.string());
        env.insert(env.end(), {{"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", std::nullopt}});
        return testing::run_program(args, cwd_, env);
    }

    fs::path root_ = testing::make_temp_dir("gamefiles");
    fs::path cwd_ = [this] {
        fs::create_directory(root_ / "here");
        return root_ / "here";
    }();
};

TEST_F(GameFilesRun, NoDataDirectoryEndsWithCodeOneNamingWhereItLooked) {
    const fs::path program = program_in("bin");
    const testing::ProgramRun r = run(program, {"--headless", "--frames", "5"}, {});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("ombrast: no data directory found", 0), 0u) << lines[0];
    for (const fs::path& place : {root_ / "bin/Data", root_ / "share/ombrast/Data", cwd_ / "Data"}) {
        EXPECT_NE(lines[0].find(place.string()), std::string::npos) << place << " in " << lines[0];
    }
    EXPECT_NE(lines[0].find("--data"), std::string::npos) << lines[0];
    EXPECT_TRUE(fs::is_empty(cwd_)) << "nothing is written into the working directory";
}

// An installed tree the process could write to (as root can) stays untouched
// when the player's own directory cannot be made: F12 and the table say so.
TEST_F(GameFilesRun, InstalledDataStaysUntouchedAndSavesWithNowhereToGoSayWhy) {
    const fs::path program = program_in("usr/games");
    fs::create_directories(root_ / "usr/share/ombrast");
    fs::copy(testing::generated_data_dir(), root_ / "usr/share/ombrast/Data", fs::copy_options::recursive);
    fs::remove_all(root_ / "usr/share/ombrast/Data/Screens");
    fs::remove(root_ / "usr/share/ombrast/Data/Highscore.txt");
    testing::write_file(root_ / "visit.txt", highscore_visit);
    const std::vector<std::string> installed = snapshot(root_ / "usr");

    const std::string nowhere = "/dev/null/data";  // below a device: cannot be made, even by root
    const testing::ProgramRun r =
        run(program, {"--headless", "--input", (root_ / "visit.txt").string(), "--frames", "200"},
            {{"XDG_DATA_HOME", nowhere}, {"HOME", (root_ / "home").string()}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no screenshot path is printed";
    const std::string why = ": cannot create " + nowhere + "/ombrast";
    EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{"ombrast: the screenshot was not saved" + why,
                                                         "ombrast: the highscore table was not saved" + why}));
    EXPECT_EQ(snapshot(root_ / "usr"), installed);
    EXPECT_TRUE(fs::is_empty(cwd_));
    EXPECT_FALSE(fs::exists(root_ / "home"));
}

// A portable copy without HOME keeps writing into its own writable Data/.
TEST_F(GameFilesRun, AWritableCopyOfItsOwnKeepsThePlayersFilesWithoutHome) {
    const fs::path program = program_in("game");
    fs::copy(testing::generated_data_dir(), root_ / "game/Data", fs::copy_options::recursive);
    testing::write_file(root_ / "visit.txt", highscore_visit);
    fs::remove_all(root_ / "game/Data/Screens");
    fs::create_directory(root_ / "game/Data/Screens");
    const testing::ProgramRun r =
        run(program, {"--headless", "--input", (root_ / "visit.txt").string(), "--frames", "200"},
            {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, (root_ / "game/Data/Screens/Screen_0.png").string() + "\n");
    EXPECT_TRUE(fs::exists(root_ / "game/Data/Highscore.txt"));
    EXPECT_TRUE(fs::is_empty(cwd_));
}

}  // namespace
}  // namespace ombrast
