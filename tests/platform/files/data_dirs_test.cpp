// Finding the data directory over a scratch tree laid out like a build tree,
// a portable copy and an install, and choosing where the player's files go.
#include "platform/files/data_dirs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "test_support.hpp"

namespace ombrast::platform {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so the member initialisers below run again
// and a test adds just the directories its own case needs.
class DataDirsTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(root); }
    // Missing parents are created too, and a directory that already exists is no error, so
    // "somewhere/Data" can be added under the existing cwd.
    fs::path mkdir(const fs::path& relative) {
        fs::create_directories(root / relative);
        return root / relative;
    }

    // root has to stay declared before cwd: members are initialised in declaration order, and the
    // mkdir that makes cwd already reads root.
    fs::path root = ombrast::testing::make_temp_dir("datadirs");
    fs::path cwd = mkdir("somewhere");
};

// All three places exist at once, so the result proves their order and not merely that one was
// found. The executable itself is never created; its path is enough for the search.
TEST_F(DataDirsTest, BesideTheExecutableWinsOverInstallAndWorkingDirectory) {
    mkdir("game/Data");
    mkdir("share/ombrast/Data");
    mkdir("somewhere/Data");
    const DataDir found = find_data_dir({.named = {}, .executable = root / "game" / "ombrast", .working_dir = cwd});
    EXPECT_EQ(found.dir, root / "game" / "Data");
    EXPECT_EQ(found.origin, DataOrigin::BesideExecutable);
}

// Nothing lies in usr/bin/Data, so the search moves on from usr/bin to ../share/ombrast/Data. The
// Data in the working directory is there to lose.
TEST_F(DataDirsTest, AnInstalledProgramFindsShareOmbrastData) {
    mkdir("usr/bin");
    mkdir("usr/share/ombrast/Data");
    mkdir("somewhere/Data");
    const DataDir found = find_data_dir({.named = {}, .executable = root / "usr/bin/ombrast", .working_dir = cwd});
    EXPECT_EQ(found.dir, root / "usr/share/ombrast/Data");
    EXPECT_EQ(found.origin, DataOrigin::Installed);
}

TEST_F(DataDirsTest, WorkingDirectoryThenNothing) {
    mkdir("usr/bin");
    // One search is used before and after Data appears, so the change in the answers comes from
    // the disk alone.
    const DataSearch search{.named = {}, .executable = root / "usr/bin/ombrast", .working_dir = cwd};
    EXPECT_EQ(find_data_dir(search).origin, DataOrigin::Missing);
    EXPECT_EQ(find_data_dir(search).dir, cwd) << "without Data/ the working directory itself is searched";

    mkdir("somewhere/Data");
    EXPECT_EQ(find_data_dir(search).dir, cwd / "Data");
    EXPECT_EQ(find_data_dir(search).origin, DataOrigin::WorkingDirectory);
    EXPECT_EQ(find_data_dir({.named = {}, .executable = {}, .working_dir = cwd}).dir, cwd / "Data")
        << "an unknown executable skips straight to the working directory";
}

TEST_F(DataDirsTest, ANamedDirectoryIsTakenAsGivenRelativeToTheWorkingDirectory) {
    mkdir("game/Data");
    // From root/somewhere, "../mine" leads to root/mine. Paths compare element by element, so the
    // ".." must already be folded away in the result. The existing game/Data is no fallback for a
    // wrong name.
    const DataDir found = find_data_dir({.named = "../mine", .executable = root / "game/ombrast", .working_dir = cwd});
    EXPECT_EQ(found.dir, root / "mine") << "not there, but named: the caller reports it";
    EXPECT_EQ(found.origin, DataOrigin::CommandLine);
}

TEST_F(DataDirsTest, TheCandidatesAreBesideTheProgramInstalledAndTheWorkingDirectory) {
    // None of the three Data directories exists here: the list names the places to look, in search
    // order, not what was found.
    const std::vector<DataDir> candidates =
        data_dir_candidates({.named = {}, .executable = root / "usr/games/ombrast", .working_dir = cwd});
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].dir, root / "usr/games/Data");
    EXPECT_EQ(candidates[1].dir, root / "usr/share/ombrast/Data");
    EXPECT_EQ(candidates[1].origin, DataOrigin::Installed);
    EXPECT_EQ(candidates[2].dir, cwd / "Data");
}

TEST(UserDataDir, XdgDataHomeThenHomeAndRelativePathsAreIgnored) {
    EXPECT_EQ(user_data_dir("/x/data", "/home/p"), fs::path("/x/data/ombrast"));
    EXPECT_EQ(user_data_dir(nullptr, "/home/p"), fs::path("/home/p/.local/share/ombrast"));
    EXPECT_EQ(user_data_dir("relative/data", "/home/p"), fs::path("/home/p/.local/share/ombrast"));
    // An empty variable counts like an unset one, and the slash at the end of the home path adds
    // no extra element.
    EXPECT_EQ(user_data_dir("", "/home/p/"), fs::path("/home/p/.local/share/ombrast"));
    // With neither variable the result is an empty path, the same value the PlayerDir cases pass
    // to mean that there is no user directory.
    EXPECT_EQ(user_data_dir(nullptr, nullptr), fs::path());
}

enum class Chosen { DataDir, UserDir, Nowhere };

// The writable flag is the probe's answer for whatever path player_dir asks about. The row
// {BesideExecutable, false, true} still expects UserDir, so a refusing probe does not rule out the
// user's directory.
struct PlayerDirCase {
    DataOrigin origin;
    bool writable;
    bool has_user_dir;
    Chosen chosen;
};

const char* origin_name(DataOrigin origin) {
    switch (origin) {
        case DataOrigin::CommandLine: return "named";
        case DataOrigin::BesideExecutable: return "beside the program";
        case DataOrigin::Installed: return "installed";
        case DataOrigin::WorkingDirectory: return "in the working directory";
        case DataOrigin::Missing: return "missing";
    }
    // Reached only by a value outside the enumerators. Leaving out a default label lets compilers
    // warn when a new origin has no name here.
    return "?";
}

// GoogleTest finds this by argument-dependent lookup and prints these words for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const PlayerDirCase& c, std::ostream* os) {
    *os << origin_name(c.origin) << (c.writable ? " writable" : " read-only")
        << (c.has_user_dir ? "" : " no user dir");
}

class PlayerDir : public ::testing::TestWithParam<PlayerDirCase> {};

// An installed tree (dpkg's, even when root may write it) and a missing one
// (the working directory) never take the player's files.
TEST_P(PlayerDir, OwnWritableCopiesKeepTheirFilesOthersUseTheUsersDirectoryOrNone) {
    const PlayerDirCase& c = GetParam();
    const DataDir data{"/games/Data", c.origin};
    const fs::path user = c.has_user_dir ? fs::path("/home/p/.local/share/ombrast") : fs::path();
    // The lambda stands in for the check on disk, so neither directory has to exist and the result
    // does not depend on the rights of whoever runs the tests.
    const fs::path chosen = player_dir(data, user, [&](const fs::path&) { return c.writable; });
    switch (c.chosen) {
        case Chosen::DataDir: EXPECT_EQ(chosen, data.dir); break;
        case Chosen::UserDir: EXPECT_EQ(chosen, user); break;
        case Chosen::Nowhere: EXPECT_EQ(chosen, fs::path()); break;
    }
}

// The writable flag matters for three origins: beside the executable, working directory and
// command line. Installed and Missing go to the user's directory even when writable, and to the
// empty path when there is none.
INSTANTIATE_TEST_SUITE_P(
    Origins, PlayerDir,
    ::testing::Values(PlayerDirCase{DataOrigin::BesideExecutable, true, true, Chosen::DataDir},
                      PlayerDirCase{DataOrigin::WorkingDirectory, true, true, Chosen::DataDir},
                      PlayerDirCase{DataOrigin::CommandLine, true, true, Chosen::DataDir},
                      PlayerDirCase{DataOrigin::CommandLine, true, false, Chosen::DataDir},
                      PlayerDirCase{DataOrigin::Missing, true, true, Chosen::UserDir},
                      PlayerDirCase{DataOrigin::Installed, true, true, Chosen::UserDir},
                      PlayerDirCase{DataOrigin::BesideExecutable, false, true, Chosen::UserDir},
                      PlayerDirCase{DataOrigin::WorkingDirectory, false, true, Chosen::UserDir},
                      PlayerDirCase{DataOrigin::Installed, true, false, Chosen::Nowhere},
                      PlayerDirCase{DataOrigin::Installed, false, false, Chosen::Nowhere},
                      PlayerDirCase{DataOrigin::Missing, true, false, Chosen::Nowhere},
                      PlayerDirCase{DataOrigin::BesideExecutable, false, false, Chosen::Nowhere}));

TEST_F(DataDirsTest, PreparingThePlayersDirectoryMakesScreensInside) {
    // Neither xdg nor ombrast exists yet, so the parents have to be made along with Screens.
    const fs::path dir = root / "xdg" / "ombrast";
    EXPECT_TRUE(prepare_player_dir(dir));
    EXPECT_TRUE(fs::is_directory(dir / "Screens"));
    EXPECT_TRUE(prepare_player_dir(dir)) << "a second time finds it there";
    // A regular file where the directory should be leaves no room for Screens; the call has to
    // report that by returning false.
    ombrast::testing::write_file(root / "plain", "x");
    EXPECT_FALSE(prepare_player_dir(root / "plain"));
}

TEST(RunningExecutable, IsThisTestProgram) {
    // This ties the test to the name of the built binary: renaming the test program means changing
    // the string here.
    EXPECT_EQ(running_executable().filename(), "ombrast_tests");
}

}  // namespace
}  // namespace ombrast::platform
