// The player's Replays/: runs behind the table's rows stay, of the others the newest 20.

#include "app/replay_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screens/run_index.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// The minute is padded to two digits, so the names sort as text in order of time: 9 gives
// "10-09-00", which comes before "10-10-00". Keep it below 60.
std::string dated(int minute) {
    char name[64];
    std::snprintf(name, sizeof name, "2025-01-01_10-%02d-00_tile05_%d.rec", minute, minute);
    return name;
}

TEST(ReplayFiles, WithTheTableFullOldRunsGoAndEveryRowsRunStays) {
    const fs::path root = testing::make_temp_dir("replays");
    fs::create_directory(root / "Replays");
    const platform::Files files(root);
    // Ten rows, their runs the oldest of all; then 25 runs behind no row.
    std::vector<std::string> index;
    for (int i = 0; i < 10; ++i) {
        testing::write_file(root / "Replays" / dated(i), "run");
        index.push_back(dated(i) + "|" + std::to_string(1000 - i) + "|Row " + std::to_string(i));
    }
    // Must be on disk before prune_runs, which is handed only the files and has no other way to
    // learn which runs belong to rows.
    ASSERT_TRUE(files.replace_lines(run_index_file, index));
    for (int i = 10; i < 35; ++i) testing::write_file(root / "Replays" / dated(i), "run");
    testing::write_file(root / "Replays" / "notes.txt", "not a run");

    prune_runs(files);

    for (int i = 0; i < 10; ++i) EXPECT_TRUE(fs::exists(root / "Replays" / dated(i))) << "row " << i;
    // Minutes 10 to 34 have no row; the newest 20 of them are 15 to 34, so these five go.
    for (int i = 10; i < 15; ++i) EXPECT_FALSE(fs::exists(root / "Replays" / dated(i))) << "old run " << i;
    for (int i = 15; i < 35; ++i) EXPECT_TRUE(fs::exists(root / "Replays" / dated(i))) << "recent run " << i;
    EXPECT_TRUE(fs::exists(root / "Replays" / "notes.txt"));
    // 10 runs behind rows plus 20 recent ones; notes.txt survives but is not counted as a run.
    EXPECT_EQ(list_runs(files).size(), 30u);
    fs::remove_all(root);
}

// Unlike the test above, this one makes no Replays folder, so the first write has to work without
// it.
TEST(ReplayFiles, ANewRunNeverReplacesOneOfTheSameName) {
    const fs::path root = testing::make_temp_dir("replays");
    const platform::Files files(root);
    std::string error;
    const std::string name = run_file_name(0, 5, 4200);
    // The 16 characters of "_tile05_4200.rec"; the part before them is left unchecked.
    EXPECT_EQ(name.substr(name.size() - 16), "_tile05_4200.rec");
    EXPECT_EQ(write_new_run(files, name, "first", error), name) << error;
    const std::string second = write_new_run(files, name, "second", error);
    // Cutting the 4 characters of ".rec" puts the suffix before the extension: "_4200_2.rec".
    EXPECT_EQ(second, name.substr(0, name.size() - 4) + "_2.rec") << error;
    EXPECT_EQ(testing::read_file(root / "Replays" / name), "first");
    fs::remove_all(root);
}

}  // namespace
}  // namespace ombrast
